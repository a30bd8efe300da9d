# cmake -DOUT=FILE.cpp -DNAMES=a,b -DDIR=FOLDER -P EmbedPictures.cmake: writes the source of
# builtInPictures(), the files NAMES of DIR as arrays of bytes.
set(text "// Made by the build (cmake/EmbedPictures.cmake) from the built pictures.\n")
string(APPEND text "#include \"platform/pictures/built_in_pictures.h\"\n\n#include <cstdint>\n\nnamespace kalbosh {\n\nnamespace {\n\n")
string(REPLACE "," ";" NAMES "${NAMES}")
set(entries "")
set(index 0)
foreach(name IN LISTS NAMES)
  file(READ ${DIR}/${name} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # Lines of 16 bytes keep the source readable by tools.
  string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
  string(APPEND text "constexpr std::uint8_t kPicture${index}[] = {\n    ${bytes}};\n\n")
  string(APPEND entries "      {\"${name}\", kPicture${index}},\n")
  math(EXPR index "${index} + 1")
endforeach()
string(APPEND text "}  // namespace\n\nconst std::vector<BuiltInFile>& builtInPictures() {\n"
       "  static const std::vector<BuiltInFile> pictures = {\n${entries}  };\n  return pictures;\n}\n\n"
       "}  // namespace kalbosh\n")
file(WRITE ${OUT}.new "${text}")
file(COPY_FILE ${OUT}.new ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.new)
