# Writes OUT, the sample database's scripts from DB as byte arrays for the
# stand-in client (sample.h), in the order make-sample-db.sh runs them, and
# the logins firebird-server.sh gives the sample's server.
execute_process(COMMAND bash ${DB}/classifier.sh
  OUTPUT_VARIABLE classifier RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${DB}/classifier.sh failed (${rc})")
endif()
# Only the statements: the rest of that script is shell. Matched without
# their semicolons, which CMake would take for list separators.
file(READ ${DB}/firebird-server.sh server)
string(REGEX MATCHALL "CREATE OR ALTER USER [^;\n]*" logins "${server}")
if(NOT logins)
  message(FATAL_ERROR "${DB}/firebird-server.sh makes no logins")
endif()
list(JOIN logins ";\n" logins)

# Twenty bytes a line (CMake's expressions have no counted repeats).
string(REPEAT "0x..," 20 line)
set(arrays "")
set(entries "")
set(n 0)
foreach(name schema.sql data.sql classifier.sh grants.sql firebird-server.sh)
  if(name STREQUAL "classifier.sh")
    set(text "${classifier}")
    set(label "classifier.sh (its output)")
  elseif(name STREQUAL "firebird-server.sh")
    set(text "${logins};")
    set(label "firebird-server.sh (its logins)")
  else()
    file(READ ${DB}/${name} text)
    set(label "${name}")
  endif()
  string(HEX "${text}\n" hex)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," hex "${hex}")
  string(REGEX REPLACE "(${line})" "\\1\n" hex "${hex}")
  string(APPEND arrays "const unsigned char kScript${n}[] = {\n${hex}};\n")
  string(APPEND entries "    {\"${label}\", kScript${n}, sizeof kScript${n}},\n")
  math(EXPR n "${n} + 1")
endforeach()

file(CONFIGURE OUTPUT ${OUT} @ONLY CONTENT [[
// Made by embed_sample.cmake from scripts/db: do not edit.
#include "sample.h"

namespace fakefb {

namespace {
@arrays@}  // namespace

const SampleScript kSampleScripts[] = {
@entries@};
const std::size_t kSampleScriptCount = @n@;

}  // namespace fakefb
]])
