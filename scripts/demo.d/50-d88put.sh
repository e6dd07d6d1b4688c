# d88put with the other programs: the whole loop of editing a compressed
# file of a game disk and putting it back, changing nothing else.
part "d88put: edit a compressed file of a game disk and put it back, changing no other byte"
workdir d88put
cp "$samples/title2hd.d88" game.d88
say "Extract the file MESSAGE of the 2HD layout sample: 1024 bytes for each of its sectors."
run d88title game.d88 message
say "Its first two bytes are the decoded length; decode it into message.txt."
run decomp MESSAGE message.txt
show_text message.txt
say "Change the hero's name, ALICE, into ROBERTA, and compress the edited text again;"
say "--max-size 2048 refuses a result larger than the file's two sectors."
run_shell "sed 's/ALICE/ROBERTA/g' message.txt > edited.txt"
run comp --max-size 2048 edited.txt MESSAGE.new
show_files
say "A dry run lists the sectors d88put would write: disk, track index, C H R N, the offset in the file,"
say "the bytes of the file, the zero bytes after them, and where the sector's data lies in the image."
run d88put -n game.d88 title message MESSAGE.new
say "Write the result into a new image; game.d88 stays as it is."
run d88put -o edited.d88 game.d88 title message MESSAGE.new
say "Extract and decode the file again, from the new image, in a directory of its own."
mkdir again
run_shell "cd again && d88title ../edited.d88 message && decomp MESSAGE message.txt"
show_text again/message.txt
say "cmp -l lists every byte that differs between the two images (position from 1, both values):"
say "all of them lie in the data of the two sectors of MESSAGE that the dry run listed."
d88put -n game.d88 title message MESSAGE.new >sectors.txt
run_shell "cmp -l game.d88 edited.d88 | wc -l"
run_shell "cmp -l game.d88 edited.d88 | awk 'NR == FNR { first[NR] = \$10; n = NR; next }
    { p = \$1 - 1; inside = 0; for (i = 1; i <= n; i++) if (p >= first[i] && p < first[i] + 1024) inside = 1;
      if (!inside) outside++ }
    END { print outside + 0, \"bytes differ outside the sectors of MESSAGE\" }' sectors.txt -"
