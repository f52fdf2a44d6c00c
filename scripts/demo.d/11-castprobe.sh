# castprobe: silent when the conversion rule holds.
echo "\$ castprobe"
"$VEXAL_BIN/castprobe"
echo "(exit code $?: the conversion picked the parent's overload)"
