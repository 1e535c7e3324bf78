# Sourced by scripts/ci-steps/40-parity.sh: the settings the filter's
# parity check runs Contrast.flt with, one NAME|OPTIONS a line. Options
# name files of tests/parity/make_filter_images.cpp's blocks as
# SETTINGS/NAME.block; the refused ones check that both sides say the same.
FILTER_SETTINGS=()
for mode in absolute derived; do
  for contrast in -1 -0.999 0 0.001 0.999 1; do
    for brightness in -1 0 1; do
      FILTER_SETTINGS+=("$mode~c$contrast~b$brightness|--contrast $contrast --brightness $brightness --mode $mode")
    done
  done
  for brightness in -0.999 -0.001 0.001 0.999; do
    FILTER_SETTINGS+=("$mode~c0.5~b$brightness|--contrast 0.5 --brightness $brightness --mode $mode")
  done
done
for block in derived-just-under-limits absolute-tiny absolute-negative-zero derived-limits \
             refused-contrast-just-over refused-brightness-nan refused-mode-2 refused-version-101; do
  FILTER_SETTINGS+=("block~$block|--settings SETTINGS/$block.block")
done
