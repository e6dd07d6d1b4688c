# d88title on the two layout samples: all files, one file by name, and runs
# of sectors cut out of a disk.
part "d88title: extract the files of two game-disk layouts, or cut sectors out of any image"
workdir d88title-2hd
say "Recognise the layout of title2hd.d88 and write all its files here; the first line names the layout found."
run d88title "$samples/title2hd.d88"
show_files
show_text README
workdir d88title-2dd
say "Extract only the file OPENING from the 2DD layout sample; the name given is upper-cased first."
run d88title "$samples/title2dd.d88" opening
show_files
say "An image of neither layout is reported as an unsupported format, with status 1."
run d88title "$samples/dirdisks.d88"
workdir d88title-cut
say "Cut 600 bytes out of disk 0, from sector 16 of track index 0 on, running into track index 1."
say "The line printed repeats the numbers read: disk, track index, sector and size."
run d88title "$samples/title2hd.d88" cut.bin 0 0 16 600
show_files
say "Copy every sector of disk 0 in track order into one file: the run stops with status 3 at the first track"
say "the disk lacks (the two lines after the announcement say so), and the file holds every sector before it."
run d88title "$samples/title2hd.d88" disk0.bin 0 0 1 0x7fffffff
show_files
