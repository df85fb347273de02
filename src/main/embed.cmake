# Writes the bytes of INPUT as a C++ array into OUTPUT (cmake -P).
file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" length)
math(EXPR size "${length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${OUTPUT} "// Generated from scenarios/default.json; do not edit.\n"
  "#include \"main/default_desk.h\"\n\n"
  "namespace strandle {\n\nnamespace {\nconstexpr char kBytes[] = {${bytes} 0};\n}\n\n"
  "std::string_view defaultDeskText() {\n  return {kBytes, ${size}};\n}\n\n}  // namespace strandle\n")
