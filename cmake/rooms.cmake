# The rooms of src/, bottom floor first, and the rooms each may use directly.
# A room may include its own headers and those of every room below it on its
# chain of uses; cmake/check_rooms.cmake fails the build on anything else.
set(MENUSHELL_ROOMS base formats seams os text back_buffer engine menu sdl editor app)
set(MENUSHELL_USES_base "")                         # errors, the memory budget
set(MENUSHELL_USES_formats base)                    # bytes to pictures, numbers, INI text
set(MENUSHELL_USES_seams formats)                   # what the core asks of the outside
set(MENUSHELL_USES_os seams)                        # files, paths, stamps, starting programs
set(MENUSHELL_USES_text os)                         # caption drawing, font lookup
set(MENUSHELL_USES_back_buffer formats)             # the back buffer
set(MENUSHELL_USES_engine os)                       # configuration, music, delay, run state
set(MENUSHELL_USES_menu engine text back_buffer)    # model, loaders, renderer, commands
set(MENUSHELL_USES_sdl seams)                       # window host, keys, pads, audio
set(MENUSHELL_USES_editor menu sdl)                 # --edit: the menu laid out on its picture
set(MENUSHELL_USES_app menu sdl editor)             # the main window, the program entry
# Rooms whose code never sees an SDL header: they talk to the outside
# through the seams.
set(MENUSHELL_NO_SDL_ROOMS base seams os text back_buffer engine menu)

# Every room that `room` may include, itself first.
function(menushell_room_reach room out)
  set(reach ${room})
  set(todo ${MENUSHELL_USES_${room}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST reach)
      list(APPEND reach ${next})
      list(APPEND todo ${MENUSHELL_USES_${next}})
    endif()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()
