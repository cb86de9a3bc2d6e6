# Puts the compiled module (its code, and its WebAssembly as base64 of the
# gzip-compressed file) and the page's script into the page template.
#   cmake -DMODULE=vorlix-web.js -DWASM=vorlix-web.wasm.gz.b64 -DTEMPLATE=page.html -DSCRIPT=page.js
#         -DOUT=vorlix.html -P make_page.cmake
file(READ ${TEMPLATE} page)
file(READ ${MODULE} module)
file(READ ${SCRIPT} script)
file(READ ${WASM} wasm)
# A script element ends at the first "</script": neither part may hold one.
foreach(part module script)
  string(FIND "${${part}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${part} holds </script and cannot be put into the page")
  endif()
endforeach()
string(REPLACE "/*@VORLIX_MODULE@*/" "${module}" page "${page}")
string(REPLACE "/*@VORLIX_PAGE@*/" "${script}" page "${page}")
string(REPLACE "@VORLIX_WASM@" "${wasm}" page "${page}")
file(WRITE ${OUT}.part "${page}")
file(RENAME ${OUT}.part ${OUT})
