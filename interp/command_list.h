#pragma once
// Every built-in command, one row each: X(name, phase). The name is both the
// script's command name and the handler's, Cmd_<name>, defined beside its
// subsystem. kDefineOnly commands are accepted only in the define block.
//
// Rows are grouped by subsystem, alphabetically within a group.

#define TAVREL_COMMANDS(X)                                                   \
  /* Variables, arrays, aliases: interp/varstore_commands.cpp */            \
  X(dim, kDefineOnly)                                                        \
  X(intlimit, kDefineOnly)                                                   \
  X(numalias, kDefineOnly)                                                   \
  X(stralias, kDefineOnly)                                                   \
  /* Control flow: commands/control_flow.cpp */                              \
  X(break, kAnywhere)                                                        \
  X(defsub, kDefineOnly)                                                     \
  X(for, kAnywhere)                                                          \
  X(game, kDefineOnly)                                                       \
  X(getparam, kAnywhere)                                                     \
  X(gettag, kAnywhere)                                                       \
  X(gosub, kAnywhere)                                                        \
  X(goto, kAnywhere)                                                         \
  X(if, kAnywhere)                                                           \
  X(jumpb, kAnywhere)                                                        \
  X(jumpf, kAnywhere)                                                        \
  X(loadgosub, kDefineOnly)                                                  \
  X(next, kAnywhere)                                                         \
  X(noreturn, kAnywhere)                                                     \
  X(notif, kAnywhere)                                                        \
  X(pretextgosub, kDefineOnly)                                               \
  X(return, kAnywhere)                                                       \
  X(rgosub, kDefineOnly)                                                     \
  X(skip, kAnywhere)                                                         \
  X(tablegoto, kAnywhere)                                                    \
  X(texec, kAnywhere)                                                        \
  X(textgosub, kDefineOnly)                                                  \
  /* Arithmetic: commands/arithmetic_commands.cpp */                         \
  X(add, kAnywhere)                                                          \
  X(cos, kAnywhere)                                                          \
  X(dec, kAnywhere)                                                          \
  X(div, kAnywhere)                                                          \
  X(inc, kAnywhere)                                                          \
  X(mod, kAnywhere)                                                          \
  X(mov, kAnywhere)                                                          \
  X(mov10, kAnywhere)                                                        \
  X(mov3, kAnywhere)                                                         \
  X(mov4, kAnywhere)                                                         \
  X(mov5, kAnywhere)                                                         \
  X(mov6, kAnywhere)                                                         \
  X(mov7, kAnywhere)                                                         \
  X(mov8, kAnywhere)                                                         \
  X(mov9, kAnywhere)                                                         \
  X(movl, kAnywhere)                                                         \
  X(mul, kAnywhere)                                                          \
  X(rnd, kAnywhere)                                                          \
  X(rnd2, kAnywhere)                                                         \
  X(sin, kAnywhere)                                                          \
  X(sub, kAnywhere)                                                          \
  X(tan, kAnywhere)                                                          \
  /* Strings: commands/string_commands.cpp */                                \
  X(atoi, kAnywhere)                                                         \
  X(cmp, kAnywhere)                                                          \
  X(getlog, kAnywhere)                                                       \
  X(getret, kAnywhere)                                                       \
  X(itoa, kAnywhere)                                                         \
  X(itoa2, kAnywhere)                                                        \
  X(len, kAnywhere)                                                          \
  X(mid, kAnywhere)                                                          \
  X(split, kAnywhere)                                                        \
  /* Date, time, files, registry, programs: commands/system_commands.cpp */  \
  X(caption, kAnywhere)                                                      \
  X(date, kAnywhere)                                                         \
  X(exec_dll, kAnywhere)                                                     \
  X(filecreate, kAnywhere)                                                   \
  X(fileexist, kAnywhere)                                                    \
  X(fileremove, kAnywhere)                                                   \
  X(getini, kAnywhere)                                                       \
  X(getreg, kAnywhere)                                                       \
  X(getversion, kAnywhere)                                                   \
  X(labelexist, kAnywhere)                                                   \
  X(minimizewindow, kAnywhere)                                               \
  X(readfile, kAnywhere)                                                     \
  X(savetime, kAnywhere)                                                     \
  X(shell, kAnywhere)                                                        \
  X(time, kAnywhere)                                                         \
  X(versionstr, kDefineOnly)                                                 \
  X(winexec, kAnywhere)                                                      \
  /* Option switches: commands/option_commands.cpp */                        \
  X(automode_time, kAnywhere)                                                \
  X(btnnowindowerase, kDefineOnly)                                           \
  X(ctrlalt, kDefineOnly)                                                    \
  X(mode_ext, kDefineOnly)                                                   \
  X(mode_kanade, kDefineOnly)                                                \
  X(mode_saya, kDefineOnly)                                                  \
  X(mode_wave_demo, kDefineOnly)                                             \
  X(nodv, kDefineOnly)                                                       \
  X(noteraseman, kDefineOnly)                                                \
  X(useescspc, kDefineOnly)                                                  \
  X(usewheel, kDefineOnly)                                                   \
  X(windowback, kDefineOnly)                                                 \
  /* Errors and debugging aids: debug/debug_commands.cpp */                  \
  X(chkdbg, kDefineOnly)                                                     \
  X(errorsave, kDefineOnly)                                                  \
  X(grptest, kAnywhere)                                                      \
  X(testfunc, kAnywhere)                                                     \
  /* Read flags, logs, global variables: persist/persist_commands.cpp */     \
  X(filelog, kDefineOnly)                                                    \
  X(globalon, kDefineOnly)                                                   \
  X(kidokumode, kAnywhere)                                                   \
  X(labellog, kDefineOnly)                                                   \
  /* Start-up, reset, restart and quit: app/engine_commands.cpp */           \
  X(definereset, kAnywhere)                                                  \
  X(end, kAnywhere)                                                          \
  X(reset, kAnywhere)                                                        \
  /* Picture loading: graphics/image_commands.cpp */                        \
  X(jpegmode, kDefineOnly)                                                   \
  X(noloaderror, kDefineOnly)                                                \
  X(spi, kDefineOnly)                                                        \
  X(transmode, kDefineOnly)                                                  \
  /* Effects: graphics/effect_commands.cpp */                               \
  X(effect, kDefineOnly)                                                     \
  X(effectblank, kDefineOnly)                                                \
  X(effectcut, kDefineOnly)                                                  \
  X(flushout, kAnywhere)                                                     \
  X(geteffectspeed, kAnywhere)                                               \
  X(print, kAnywhere)                                                        \
  X(quake, kAnywhere)                                                        \
  X(quakex, kAnywhere)                                                       \
  X(quakey, kAnywhere)                                                       \
  X(seteffectspeed, kAnywhere)                                               \
  X(windoweffect, kAnywhere)                                                 \
  X(yugami, kAnywhere)                                                       \
  /* Drawing: graphics/drawing_commands.cpp */                              \
  X(bar, kAnywhere)                                                          \
  X(barclear, kAnywhere)                                                     \
  X(blt, kAnywhere)                                                          \
  X(deletescreenshot, kAnywhere)                                             \
  X(draw, kAnywhere)                                                         \
  X(drawbg, kAnywhere)                                                       \
  X(drawbg2, kAnywhere)                                                      \
  X(drawclear, kAnywhere)                                                    \
  X(drawfill, kAnywhere)                                                     \
  X(drawsp, kAnywhere)                                                       \
  X(drawsp2, kAnywhere)                                                      \
  X(drawtext, kAnywhere)                                                     \
  X(getscreenshot, kAnywhere)                                                \
  X(monocro, kAnywhere)                                                      \
  X(nega, kAnywhere)                                                         \
  X(ofscpy, kAnywhere)                                                       \
  X(prnum, kAnywhere)                                                        \
  X(prnumclear, kAnywhere)                                                   \
  X(repaint, kAnywhere)                                                      \
  X(savescreenshot, kAnywhere)                                               \
  X(savescreenshot2, kAnywhere)                                              \
  X(shadedistance, kDefineOnly)                                              \
  /* Picture tools: graphics/image_tools.cpp */                             \
  X(bmpcut, kAnywhere)                                                       \
  X(bw2a, kAnywhere)                                                         \
  X(bw2a2, kAnywhere)                                                        \
  X(bw2a3, kAnywhere)                                                        \
  X(chainbmp, kAnywhere)                                                     \
  X(convgif, kAnywhere)                                                      \
  X(createdummy, kDefineOnly)                                                \
  X(font2bmp, kAnywhere)                                                     \
  X(sp_rgb_gradation, kAnywhere)                                             \
  /* Archives and unpackers: resources/resource_commands.cpp */              \
  X(addzrcdir, kAnywhere)                                                    \
  X(arc, kDefineOnly)                                                        \
  X(zr2, kDefineOnly)                                                        \
  X(zr3, kDefineOnly)                                                        \
  X(zrc, kDefineOnly)                                                        \
  X(zrcdir, kDefineOnly)                                                     \
  /* Buttons: input/button_commands.cpp */                                   \
  X(btn, kAnywhere)                                                          \
  X(btnarea, kAnywhere)                                                      \
  X(btncancel, kAnywhere)                                                    \
  X(btndef, kAnywhere)                                                       \
  X(btndown, kAnywhere)                                                      \
  X(btntime, kAnywhere)                                                      \
  X(btntime2, kAnywhere)                                                     \
  X(btntimer, kAnywhere)                                                     \
  X(btnwait, kAnywhere)                                                      \
  X(btnwait2, kAnywhere)                                                     \
  X(cellcheckexbtn, kAnywhere)                                               \
  X(cellcheckspbtn, kAnywhere)                                               \
  X(delbtn, kAnywhere)                                                       \
  X(exbtn, kAnywhere)                                                        \
  X(exbtn_d, kAnywhere)                                                      \
  X(existspbtn, kAnywhere)                                                   \
  X(getbtntimer, kAnywhere)                                                  \
  X(maskbtn, kAnywhere)                                                      \
  X(selectbtnwait, kAnywhere)                                                \
  X(spbtn, kAnywhere)                                                        \
  X(spbtn2, kAnywhere)                                                       \
  X(spclclk, kAnywhere)                                                      \
  X(textbtnwait, kAnywhere)                                                  \
  X(transbtn, kAnywhere)                                                     \
  /* Pointer: graphics/pointer_commands.cpp */                               \
  X(mousecursor, kAnywhere)                                                  \
  /* Scene: graphics/scene_commands.cpp */                                   \
  X(allsphide, kAnywhere)                                                    \
  X(allspresume, kAnywhere)                                                  \
  X(amsp, kAnywhere)                                                         \
  X(bg, kAnywhere)                                                           \
  X(bgalia, kDefineOnly)                                                     \
  X(cell, kAnywhere)                                                         \
  X(cl, kAnywhere)                                                           \
  X(csp, kAnywhere)                                                          \
  X(humanorder, kAnywhere)                                                   \
  X(humanpos, kDefineOnly)                                                   \
  X(humanz, kDefineOnly)                                                     \
  X(ld, kAnywhere)                                                           \
  X(lsp, kAnywhere)                                                          \
  X(lsph, kAnywhere)                                                         \
  X(msp, kAnywhere)                                                          \
  X(spreload, kAnywhere)                                                     \
  X(spstr, kAnywhere)                                                        \
  X(tal, kAnywhere)                                                          \
  X(underline, kDefineOnly)                                                  \
  X(vsp, kAnywhere)                                                          \
  X(windowchip, kDefineOnly)                                                 \
  /* Text window: text/text_window_commands.cpp */                           \
  X(defaultfont, kDefineOnly)                                                \
  X(erasetextwindow, kAnywhere)                                              \
  X(indent, kAnywhere)                                                       \
  X(logsp, kAnywhere)                                                        \
  X(logsp2, kAnywhere)                                                       \
  X(logsph, kAnywhere)                                                       \
  X(logsph2, kAnywhere)                                                      \
  X(setcolor, kAnywhere)                                                     \
  X(setfont, kAnywhere)                                                      \
  X(setwindow, kAnywhere)                                                    \
  X(setwindow2, kAnywhere)                                                   \
  X(setwindow3, kAnywhere)                                                   \
  X(spfont, kDefineOnly)                                                     \
  X(tateyoko, kAnywhere)                                                     \
  X(textclear, kAnywhere)                                                    \
  X(textcommit, kAnywhere)                                                   \
  X(texthide, kAnywhere)                                                     \
  X(textmode, kAnywhere)                                                     \
  X(textoff, kAnywhere)                                                      \
  X(texton, kAnywhere)                                                       \
  X(textshow, kAnywhere)                                                     \
  X(zenkakko, kDefineOnly)                                                   \
  /* Lookback: text/lookback_commands.cpp */                                 \
  X(gettext, kAnywhere)                                                      \
  X(lookbackbutton, kDefineOnly)                                             \
  X(lookbackcolor, kDefineOnly)                                              \
  X(lookbackflush, kAnywhere)                                                \
  X(lookbackoff, kAnywhere)                                                  \
  X(lookbackon, kAnywhere)                                                   \
  X(lookbacksp, kDefineOnly)                                                 \
  X(maxkaisoupage, kDefineOnly)                                              \
  X(rlookback, kDefineOnly)                                                  \
  /* Text output: text/text_commands.cpp */                                  \
  X(br, kAnywhere)                                                           \
  X(clickstr, kDefineOnly)                                                   \
  X(defaultspeed, kDefineOnly)                                               \
  X(linepage, kDefineOnly)                                                   \
  X(linepage2, kDefineOnly)                                                  \
  X(linkcolor, kDefineOnly)                                                  \
  X(locate, kAnywhere)                                                       \
  X(puttext, kAnywhere)                                                      \
  X(rubyoff, kAnywhere)                                                      \
  X(rubyon, kAnywhere)                                                       \
  X(settextspeed, kDefineOnly)                                               \
  X(textspeed, kAnywhere)                                                    \
  X(textspeeddefault, kAnywhere)                                             \
  /* Click waits: text/click_wait.cpp */                                     \
  X(abssetcursor, kAnywhere)                                                 \
  X(autoclick, kAnywhere)                                                    \
  X(automode, kDefineOnly)                                                   \
  X(click, kAnywhere)                                                        \
  X(clickpos, kAnywhere)                                                     \
  X(clickvoice, kDefineOnly)                                                 \
  X(isskip, kAnywhere)                                                       \
  X(lrclick, kAnywhere)                                                      \
  X(setcursor, kAnywhere)                                                    \
  X(skipoff, kAnywhere)                                                      \
  X(tbtnwait, kAnywhere)                                                     \
  /* Waits and read-flag skipping: text/wait_commands.cpp */                 \
  X(delay, kAnywhere)                                                        \
  X(kidokuskip, kDefineOnly)                                                 \
  X(spwait, kAnywhere)                                                       \
  X(wait, kAnywhere)                                                         \
  /* Keyboard, mouse, traps: input/input_commands.cpp */                     \
  X(checkpage, kAnywhere)                                                    \
  X(escoutcursor, kAnywhere)                                                 \
  X(getcursor, kAnywhere)                                                    \
  X(getcursorpos, kAnywhere)                                                 \
  X(getenter, kAnywhere)                                                     \
  X(getfunction, kAnywhere)                                                  \
  X(getinsert, kAnywhere)                                                    \
  X(getmousepos, kAnywhere)                                                  \
  X(getnextline, kAnywhere)                                                  \
  X(getpage, kAnywhere)                                                      \
  X(getpageup, kAnywhere)                                                    \
  X(gettab, kAnywhere)                                                       \
  X(gettimer, kAnywhere)                                                     \
  X(getzxc, kAnywhere)                                                       \
  X(isdown, kAnywhere)                                                       \
  X(isfull, kAnywhere)                                                       \
  X(ispage, kAnywhere)                                                       \
  X(lr_trap, kAnywhere)                                                      \
  X(lr_trap2, kAnywhere)                                                     \
  X(movemousecursor, kAnywhere)                                              \
  X(resettimer, kAnywhere)                                                   \
  X(timertrap, kAnywhere)                                                    \
  X(trap, kAnywhere)                                                         \
  X(trap2, kAnywhere)                                                        \
  X(waittimer, kAnywhere)                                                    \
  /* Choices: text/choice_commands.cpp */                                    \
  X(csel, kAnywhere)                                                         \
  X(cselbtn, kAnywhere)                                                      \
  X(cselgoto, kAnywhere)                                                     \
  X(getcselnum, kAnywhere)                                                   \
  X(getcselstr, kAnywhere)                                                   \
  X(menuselectcolor, kDefineOnly)                                            \
  X(menuselectvoice, kDefineOnly)                                            \
  X(select, kAnywhere)                                                       \
  X(selectcolor, kDefineOnly)                                                \
  X(selectvoice, kDefineOnly)                                                \
  X(selgosub, kAnywhere)                                                     \
  X(selnum, kAnywhere)
