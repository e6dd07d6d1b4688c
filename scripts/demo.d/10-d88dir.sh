# d88dir and d88dir-fixed on a sample image of two disks.
part "d88dir and d88dir-fixed: list the directory of every disk of an image and write its files"
workdir d88dir
say "List both disks of dirdisks.d88 with mode 0 (directory at sector 2) and write every file here."
say "Per disk: the mode byte in hex (30 for '0'), then a line per file: name, first track and sector, size in bytes, all in hex."
run d88dir "$samples/dirdisks.d88" 0
show_files
say "The file names are the disk's own bytes: メモ is Shift-JIS, which a UTF-8 desktop shows as garbage;"
say "convmv -f cp932 -t utf8 --notest * (Debian package convmv) renames such files to UTF-8."
show_text README
memo=$(printf '\203\201\203\202') # メモ as Shift-JIS bytes
show_text "$memo"
say "A wrong mode reads the directory from another sector: mode 1 reads sector 5, where this disk has no entries, so nothing is listed."
workdir d88dir-mode1
run d88dir "$samples/dirdisks.d88" 1
say "A mode other than 0, 1 or 2 is refused with status 255; with too few arguments the program prints its usage."
run d88dir "$samples/dirdisks.d88" 3
run d88dir
workdir d88dir-fixed
say "d88dir-fixed is the same program with the directory always at sector 2, so it takes no mode and prints no mode byte."
run d88dir-fixed "$samples/dirdisks.d88"
say "A name from a disk only ever names a regular file here. A symbolic link planted under an entry's name is"
say "neither followed nor replaced: that entry is refused with a message, the others are written, and the status is 1."
workdir d88dir-refused
run ln -s ../elsewhere/README README
run d88dir "$samples/dirdisks.d88" 0
run readlink README
