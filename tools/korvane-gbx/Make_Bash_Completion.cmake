# Writes the bash completion of korvane-gbx from the program's own help, so that every command of its
# table and every option of each command is completed without a list kept by hand. Run by the build:
#   cmake -DTool=PATH/korvane-gbx -DOutput=FILE -P Make_Bash_Completion.cmake

# The lines of a program's standard output; a semicolon of its text would split a CMake list.
function(Help_Lines Variable)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE Text RESULT_VARIABLE Result)
  if(NOT Result EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed (${Result})")
  endif()
  string(REPLACE ";" "," Text "${Text}")
  string(REPLACE "\n" ";" Text "${Text}")
  set(${Variable} "${Text}" PARENT_SCOPE)
endfunction()

# The commands, as the overview lists them under "Commands:".
Help_Lines(Overview "${Tool}" --help)
set(Commands)
set(In_Commands FALSE)
foreach(Line IN LISTS Overview)
  if(Line STREQUAL "Commands:")
    set(In_Commands TRUE)
  elseif(In_Commands AND Line MATCHES "^  ([a-z][a-z0-9-]*) ")
    list(APPEND Commands ${CMAKE_MATCH_1})
  elseif(In_Commands)
    break()
  endif()
endforeach()
if(NOT Commands)
  message(FATAL_ERROR "${Tool} --help lists no commands")
endif()
list(JOIN Commands " " Command_Words)

# Each command's options in their long form ("-o, --output <OUT>" gives --output; "-x <VALUE>", which
# the tool also reads as --x, gives --x), as its own help lists them under "Options:".
set(Cases "")
foreach(Command IN LISTS Commands)
  if(Command STREQUAL "help")
    continue()
  endif()
  Help_Lines(Help "${Tool}" ${Command} --help)
  set(Options)
  foreach(Line IN LISTS Help)
    if(Line MATCHES "^  (-[^ ]*(, -[^ ]*)*( <[^>]*>)?)  ")
      string(REGEX REPLACE " <[^>]*>$" "" Names "${CMAKE_MATCH_1}")
      string(REPLACE ", " ";" Names "${Names}")
      list(GET Names -1 Longest)
      string(REGEX REPLACE "^-+" "--" Longest "${Longest}")
      list(APPEND Options ${Longest})
    endif()
  endforeach()
  list(JOIN Options " " Option_Words)
  string(APPEND Cases "  ${Command}) Options=\"${Option_Words}\" ;;\n")
endforeach()

file(WRITE "${Output}" "# bash completion for korvane-gbx: its commands, the command that help describes, and each
# command's options; file names everywhere else. Made by korvane-gbx's build from the program's help.

_korvane_gbx()
{
  local Word=\${COMP_WORDS[COMP_CWORD]} Options=
  COMPREPLY=()
  if [ \"\$COMP_CWORD\" -eq 1 ]; then
    if [[ \$Word == -* ]]; then
      mapfile -t COMPREPLY < <(compgen -W \"--help --version\" -- \"\$Word\")
    else
      mapfile -t COMPREPLY < <(compgen -W \"${Command_Words}\" -- \"\$Word\")
    fi
    return 0
  fi
  case \${COMP_WORDS[1]} in
  help)
    [ \"\$COMP_CWORD\" -eq 2 ] && mapfile -t COMPREPLY < <(compgen -W \"${Command_Words}\" -- \"\$Word\")
    return 0
    ;;
${Cases}  esac
  if [[ \$Word == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W \"\$Options\" -- \"\$Word\")
  fi
  return 0
}
complete -o bashdefault -o default -F _korvane_gbx korvane-gbx
")
