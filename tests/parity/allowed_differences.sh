# Sourced by scripts/ci-steps/40-parity.sh: the only differences between
# the Windows package and the native build that the parity step allows.
# Every other difference fails the step; each allowed one is counted.
#
# dissolve: the pixels of a document with "diss" blend keys differ (each
#   dissolve draw comes from the C runtime's random generator, and the
#   system's msvcrt draws another sequence than the native C library), and
#   the copy with "norm" written in place of each "diss" key has the same
#   outcome, text and pixels on both sides.
# memory: the Windows plughost failed with one of the texts below (after
#   "INPUT: ") where the native one wrote the document or failed otherwise,
#   and the document's header asks for at least $MEMORY_ALLOWED_FROM bytes
#   of storage and planes (rows x columns x (channels + 3)): the storage or
#   plughost's own memory needs more than the 32-bit process has.
ALLOWED_KINDS=(dissolve memory)
MEMORY_ALLOWED_FROM=$((256 << 20))
MEMORY_TEXTS=(
  '^out of memory while (loading the document|writing the PNG)$'
  '^the bitmap manager would not reserve memory for [0-9]+ x [0-9]+ pixels$'
  '^the bitmap manager made no storage for it$'
  '^the reader refused it without a reason: plughost finds nothing wrong with the document, so the reader most likely ran out of memory$'
)

# memory_text TEXT: TEXT (a failure line less its input's name) is one of them.
memory_text() {
  local pattern
  for pattern in "${MEMORY_TEXTS[@]}"; do
    if grep -qE -- "$pattern" <<<"$1"; then return 0; fi
  done
  return 1
}
