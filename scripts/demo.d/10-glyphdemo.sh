# glyphdemo: string4 on Cyrillic and Hebrew text.
echo "\$ glyphdemo"
"$VEXAL_BIN/glyphdemo"
echo "(exit code $?)"
