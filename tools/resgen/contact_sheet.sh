#!/bin/sh
# Contact sheets of the generated art for a person to look at: the 1x images magnified by a
# whole factor without smoothing, and the @2x images as they are, each on a dark (colour 62)
# and a light background; the cursors; the logo and the loading background.
# Usage: contact_sheet.sh RESOURCE_FOLDER OUTPUT_PREFIX [MAGNIFY]
set -e
dir=$1
out=$2
mag=${3:-3}
IM=${IM:-/usr/bin}
font=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
skip() {
	case $(basename "$1") in
	image_background_*|logo_ins*|palette.png|white.png|black*.png|ins_map_*|mc_*) return 0 ;;
	esac
	return 1
}
one=""
two=""
for f in "$dir"/*.png; do
	skip "$f" && continue
	case $f in
	*@2x.png) two="$two $f" ;;
	*) one="$one $f" ;;
	esac
done
for bg in '#263240' '#e8ecef'; do
	tag=$(echo "$bg" | tr -d '#')
	# shellcheck disable=SC2086
	"$IM/montage" $one -filter point -resize "${mag}00%" -background "$bg" -font "$font" -pointsize 10 \
		-fill gray60 -set label '%t' -tile 10x -geometry +6+6 "$out-1x-$tag.png"
	# shellcheck disable=SC2086
	"$IM/montage" $two -background "$bg" -font "$font" -pointsize 10 -fill gray60 -set label '%t' \
		-tile 10x -geometry +6+6 "$out-2x-$tag.png"
	"$IM/montage" "$dir"/mc_*.png -filter point -resize 200% -background "$bg" -font "$font" -pointsize 10 \
		-fill gray60 -set label '%t' -tile 8x -geometry +6+6 "$out-cursors-$tag.png"
	"$IM/montage" "$dir/logo_ins.png" "$dir/logo_ins@2x.png" -background "$bg" -tile 1x -geometry +8+8 \
		"$out-logo-$tag.png"
done
"$IM/convert" "$dir/image_background_screenshot_ins.png" "$out-background.png"
ls "$out"-*.png
