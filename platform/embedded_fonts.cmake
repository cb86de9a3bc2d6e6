# The caption faces built into the platform (gdi/embedded_fonts.h): the
# families the face-name table substitutes for the common Windows names, from
# the installed font packages, under licences that allow embedding them in a
# program (Liberation: SIL Open Font License 1.1; DejaVu: the Bitstream Vera
# and DejaVu licence). Each file is stored gzip-compressed and assembled into
# the library with .incbin.
set(VORLIX_LIBERATION_DIR /usr/share/fonts/truetype/liberation2 CACHE PATH "Liberation 2 fonts")
set(VORLIX_DEJAVU_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "DejaVu fonts")

# family | bold | italic | file
set(vorlix_embedded_faces
  "Liberation Sans|0|0|${VORLIX_LIBERATION_DIR}/LiberationSans-Regular.ttf"
  "Liberation Sans|1|0|${VORLIX_LIBERATION_DIR}/LiberationSans-Bold.ttf"
  "Liberation Sans|0|1|${VORLIX_LIBERATION_DIR}/LiberationSans-Italic.ttf"
  "Liberation Sans|1|1|${VORLIX_LIBERATION_DIR}/LiberationSans-BoldItalic.ttf"
  "Liberation Serif|0|0|${VORLIX_LIBERATION_DIR}/LiberationSerif-Regular.ttf"
  "Liberation Serif|1|0|${VORLIX_LIBERATION_DIR}/LiberationSerif-Bold.ttf"
  "Liberation Serif|0|1|${VORLIX_LIBERATION_DIR}/LiberationSerif-Italic.ttf"
  "Liberation Serif|1|1|${VORLIX_LIBERATION_DIR}/LiberationSerif-BoldItalic.ttf"
  "Liberation Mono|0|0|${VORLIX_LIBERATION_DIR}/LiberationMono-Regular.ttf"
  "Liberation Mono|1|0|${VORLIX_LIBERATION_DIR}/LiberationMono-Bold.ttf"
  "Liberation Mono|0|1|${VORLIX_LIBERATION_DIR}/LiberationMono-Italic.ttf"
  "Liberation Mono|1|1|${VORLIX_LIBERATION_DIR}/LiberationMono-BoldItalic.ttf"
  "DejaVu Sans|0|0|${VORLIX_DEJAVU_DIR}/DejaVuSans.ttf"
  "DejaVu Sans|1|0|${VORLIX_DEJAVU_DIR}/DejaVuSans-Bold.ttf"
  "DejaVu Sans|0|1|${VORLIX_DEJAVU_DIR}/DejaVuSans-Oblique.ttf"
  "DejaVu Sans|1|1|${VORLIX_DEJAVU_DIR}/DejaVuSans-BoldOblique.ttf")

find_program(VORLIX_GZIP gzip REQUIRED)
set(font_out ${CMAKE_CURRENT_BINARY_DIR}/embedded_fonts)
file(MAKE_DIRECTORY ${font_out})
set(font_blobs "")
set(font_table "")
set(font_packed "")
set(i 0)
foreach(entry IN LISTS vorlix_embedded_faces)
  string(REPLACE "|" ";" fields "${entry}")
  list(GET fields 0 family)
  list(GET fields 1 bold)
  list(GET fields 2 italic)
  list(GET fields 3 source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "${source} is missing: the font packages in scripts/packages/fonts.txt provide it")
  endif()
  get_filename_component(name ${source} NAME)
  set(packed ${font_out}/${name}.gz)
  add_custom_command(OUTPUT ${packed}
    COMMAND ${VORLIX_GZIP} -9 -n -c ${source} > ${packed}
    DEPENDS ${source} VERBATIM)
  list(APPEND font_packed ${packed})
  string(APPEND font_blobs
    "asm(\".section .rodata\\n.balign 16\\n.globl vorlix_face_${i}\\n.hidden vorlix_face_${i}\\nvorlix_face_${i}:\\n"
    ".incbin \\\"${packed}\\\"\\n.globl vorlix_face_${i}_end\\n.hidden vorlix_face_${i}_end\\nvorlix_face_${i}_end:\\n.previous\\n\");\n"
    "extern \"C\" const uint8_t vorlix_face_${i}[], vorlix_face_${i}_end[];\n")
  if(bold)
    set(bold true)
  else()
    set(bold false)
  endif()
  if(italic)
    set(italic true)
  else()
    set(italic false)
  endif()
  string(APPEND font_table "    {\"${family}\", ${bold}, ${italic}, \"${name}\", vorlix_face_${i}, vorlix_face_${i}_end},\n")
  math(EXPR i "${i} + 1")
endforeach()

set(font_source ${font_out}/embedded_font_table.cpp)
file(CONFIGURE OUTPUT ${font_source} CONTENT
"// Generated from platform/embedded_fonts.cmake: the built-in faces.
#include \"gdi/embedded_fonts.h\"

@font_blobs@
namespace vorlix {

const EmbeddedFace kEmbeddedFaces[] = {
@font_table@};
const size_t kEmbeddedFaceCount = sizeof kEmbeddedFaces / sizeof kEmbeddedFaces[0];

}  // namespace vorlix
" @ONLY)
set_source_files_properties(${font_source} PROPERTIES OBJECT_DEPENDS "${font_packed}")
target_sources(vorlix_platform PRIVATE ${font_source} ${font_packed})
