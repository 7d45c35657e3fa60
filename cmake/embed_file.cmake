# Script mode: writes OUT, a C++ source defining `std::span<const unsigned char> SYMBOL()` over the
# bytes of IN, in NAMESPACE.
file(READ "${IN}" hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
file(WRITE "${OUT}" "// Generated from ${IN}; do not edit.
#include <cstddef>
#include <span>

namespace ${NAMESPACE} {

namespace {
const unsigned char kBytes[${size}] = {
${bytes}
};
}  // namespace

std::span<const unsigned char> ${SYMBOL}() { return {kBytes, sizeof kBytes}; }

}  // namespace ${NAMESPACE}
")
