# Writes OUTPUT, a C++ source that embeds every file of FOLDER and registers them with
cmake_minimum_required(VERSION 3.25)
# ui::RegisterResources. Run as: cmake -DFOLDER=... -DOUTPUT=... -P embed_resources.cmake
file(GLOB files LIST_DIRECTORIES false "${FOLDER}/*")
list(SORT files)

set(arrays "")
set(entries "")
set(seen "")
set(index 0)
foreach(file IN LISTS files)
  get_filename_component(file_name "${file}" NAME)
  string(FIND "${file_name}" "." dot REVERSE)
  if(dot GREATER 0)
    string(SUBSTRING "${file_name}" 0 ${dot} name)
    math(EXPR type_start "${dot} + 1")
    string(SUBSTRING "${file_name}" ${type_start} -1 type)
  else()
    set(name "${file_name}")
    set(type "")
  endif()
  string(TOUPPER "${name}" name)
  string(TOUPPER "${type}" type)
  if(type STREQUAL "HTM")
    set(type "HTML")
  endif()
  if(NOT "${name}.${type}" MATCHES "^[A-Z0-9_.+-]+$")
    message(FATAL_ERROR "${file_name}: a resource name holds only letters, digits and _ . + -")
  endif()
  if("${name}.${type}" IN_LIST seen)
    message(FATAL_ERROR "two embedded files are the resource ${name} of type ${type}")
  endif()
  list(APPEND seen "${name}.${type}")

  file(READ "${file}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  # A trailing 0 keeps the array non-empty for an empty file; the size leaves it out.
  string(APPEND arrays "const unsigned char data_${index}[] = {${bytes}0};\n")
  string(APPEND entries "    {\"${name}\", \"${type}\", data_${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

file(WRITE "${OUTPUT}.new" "// Generated from ${FOLDER}; do not edit.
#include \"platform/ui/resources.h\"

namespace {

${arrays}
const ui::EmbeddedResource table[] = {
${entries}    {nullptr, nullptr, nullptr, 0},
};

const bool registered = ui::RegisterResources(table);

}  // namespace
")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
