# comp on a sample text: compress it, decode it back with decomp and compare
# the bytes; check a compressed file against its source; a size limit.
part "comp: compress a file into the format that decomp reads"
workdir comp
cp "$samples/script.txt" script.txt
say "script.txt is a short Shift-JIS text, as a translator might have edited it."
show_text script.txt 3
say "Compress it into script.lz; -v reports the sizes on standard error."
run comp -v script.txt script.lz
show_files
say "Decode script.lz back with decomp into back.txt, then compare the bytes with the original."
run decomp script.lz back.txt
run cmp script.txt back.txt
say "cmp printed nothing and gave status 0: the decoded bytes are the original ones."
say "--check decodes a compressed file and compares it with a file, writing nothing."
run comp --check script.lz script.txt
say "--max-size refuses a result larger than the sectors it must fit in: nothing is written, status 1."
run comp --max-size 100 script.txt small.lz
show_files
