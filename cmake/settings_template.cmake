# Writes the settings file's template as Windows keeps it (Windows-1251, CR LF
# line ends) and a C++ source that holds the same bytes, so that the program
# knows whether the file beside it is still the one that was shipped.
#   cmake -DIN=template.cp1251 -DINI=tarnwick.ini -DCPP=settings_template.cpp -P settings_template.cmake
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${INI} "${text}")
file(READ ${INI} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
file(WRITE ${CPP} "// Generated from tarnwick.ini.in by cmake/settings_template.cmake.\n"
  "#include \"app/registration.h\"\n\nnamespace tw {\n\nQByteArray SettingsTemplate() {\n"
  "  static const char bytes[] = {${bytes}};\n"
  "  return QByteArray(bytes, static_cast<qsizetype>(sizeof bytes));\n}\n\n}  // namespace tw\n")
