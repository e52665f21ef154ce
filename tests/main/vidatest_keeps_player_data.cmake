# The life-layer run with no LUMAREL_DATA_HOME: it plays in a fresh folder of its own, and the
# player's data folder (XDG_DATA_HOME's, and the one under HOME) stays byte for byte as it was,
# quiz history and save included; the run's own folder is gone afterwards.
set(xdg "${HOME_DIR}/xdg")
set(tmp "${HOME_DIR}/tmp")
file(REMOVE_RECURSE "${HOME_DIR}")
foreach(data "${xdg}/lumarel" "${HOME_DIR}/.local/share/lumarel")
  file(MAKE_DIRECTORY "${data}")
  file(WRITE "${data}/configuracoes.cfg"
       "[progresso]\nultima_fase=\"galileia\"\nfases_concluidas=[]\n\n"
       "[quiz]\nacertos=7\nrespondidas=11\nacertadas=[3, 14, 15]\npor_tema={\"Evangelhos\": 4}\n")
  file(WRITE "${data}/lumarel.save.json" "{\"version\": 2, \"phase\": \"galileia\", \"vida\": {\"coins\": 99}}")
  file(WRITE "${data}/eden.save.json" "not a real save")
endforeach()
file(MAKE_DIRECTORY "${tmp}")

function(snapshot out)
  file(GLOB_RECURSE files LIST_DIRECTORIES true RELATIVE "${HOME_DIR}" "${HOME_DIR}/*")
  list(SORT files)
  set(s "")
  foreach(f IN LISTS files)
    if(IS_DIRECTORY "${HOME_DIR}/${f}")
      string(APPEND s "${f}/\n")
    else()
      file(SHA256 "${HOME_DIR}/${f}" h)
      string(APPEND s "${f} ${h}\n")
    endif()
  endforeach()
  set(${out} "${s}" PARENT_SCOPE)
endfunction()

snapshot(before)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=LUMAREL_DATA_HOME HOME=${HOME_DIR} XDG_DATA_HOME=${xdg}
                TMPDIR=${tmp} ${BIN} --headless --vidatest --fase=galileia
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 280)
message(STATUS "exit status ${rc}\n${out}${err}")
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the run exited with ${rc}")
endif()
string(FIND "${out}" "VIDATEST fase=galileia OK" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the run did not pass")
endif()
snapshot(after)
if(NOT before STREQUAL after)
  message(FATAL_ERROR "the player's folder changed:\n${before}->\n${after}")
endif()
