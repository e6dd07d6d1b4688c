# decomp on a sample compressed file: into a second file, to standard output,
# then in place.
part "decomp: decode a compressed file, into a second file or in place"
workdir decomp
cp "$samples/sample.lz" sample.lz
say "sample.lz is a text in the compressed format: its first two bytes are the decoded length, low byte first; then the stream."
run od -A d -t x1 -N 16 sample.lz
say "Decode it into sample.txt; sample.lz stays as it is. decomp prints nothing, not even on failure: only the status tells."
run decomp sample.lz sample.txt
show_files
show_text sample.txt 3
say "Decode it to standard output, writing no file."
run decomp sample.lz /dev/stdout
say "Decode it in place: sample.lz is replaced by its decoded contents, through a temporary file."
run decomp sample.lz
run cmp sample.lz sample.txt
say "cmp printed nothing and gave status 0: both decoded files are the same. A missing input gives status 1."
run decomp missing.lz
