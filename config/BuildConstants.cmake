# The game's title and link addresses as C++ text, written into
# BuildConstants.h when the launcher is built.

# mc_text_literal(OUT TEXT) sets OUT to TEXT as a literal of the kit's text
# type, _T("..."), that holds TEXT exactly whatever it is: backslashes and
# quotation marks are escaped, every question mark too (two of them before
# one of =/'()!<>- would be a trigraph), and control characters become
# three-digit octal escapes, which unlike \x cannot swallow the digits that
# follow them.
function(mc_text_literal out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  string(REPLACE "\"" "\\\"" text "${text}")
  string(REPLACE "?" "\\?" text "${text}")
  foreach(code RANGE 1 31)
    string(ASCII ${code} c)
    math(EXPR high "${code} / 64")
    math(EXPR middle "${code} / 8 % 8")
    math(EXPR low "${code} % 8")
    string(REPLACE "${c}" "\\${high}${middle}${low}" text "${text}")
  endforeach()
  string(ASCII 127 del)
  string(REPLACE "${del}" "\\177" text "${text}")
  set(${out} "_T(\"${text}\")" PARENT_SCOPE)
endfunction()

# mc_build_constants(HEADER GAME_DIR) writes HEADER with the constants that
# GAME_DIR/constants.cmake sets.
function(mc_build_constants header game_dir)
  include(${game_dir}/constants.cmake)
  foreach(name GameTitle OfficialSiteUrl ForumUrl RechargeUrl SupportChatUrl)
    mc_text_literal(${name}Literal "${${name}}")
  endforeach()
  configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/BuildConstants.h.in ${header} @ONLY)
endfunction()
