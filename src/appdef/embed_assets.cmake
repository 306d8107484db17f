# Turns every file under ASSET_DIR into an entry of the embedded asset table, written to OUTPUT
# as C++ source. Runs at build time (cmake -P), so an edited asset is embedded by the next build.
# Bytes are written as character escapes, so the table holds each file exactly as stored.

file(GLOB_RECURSE files RELATIVE ${ASSET_DIR} ${ASSET_DIR}/*)
# Dot files (.gitattributes) describe the folder; they are not assets.
list(FILTER files EXCLUDE REGEX "(^|/)\\.")
list(SORT files)

set(arrays "")
set(entries "")
set(index 0)
foreach(file ${files})
  file(READ ${ASSET_DIR}/${file} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1', " escaped "${hex}")
  string(APPEND arrays "constexpr char asset_${index}[] = {${escaped}};\n")
  string(APPEND entries "    {\"/${file}\", std::string_view(asset_${index}, sizeof asset_${index})},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT}.tmp
"// Generated at build time from the assets folder; edit the assets, not this file.
#include \"appdef/embedded_asset_table.hpp\"

namespace parvane::appdef {
namespace {

${arrays}
// Sorted by key.
constexpr EmbeddedAsset kAssets[] = {
${entries}};

}  // namespace

std::span<const EmbeddedAsset> embedded_asset_table() { return kAssets; }

}  // namespace parvane::appdef
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
