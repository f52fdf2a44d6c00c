# screenquery: the first screen's properties, one per line.
echo "\$ screenquery"
"$VEXAL_BIN/screenquery"
echo "(exit code $?)"
