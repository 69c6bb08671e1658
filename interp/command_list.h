#pragma once
// Every built-in command, one row each: X(name, phase, signature). The name
// is both the script's command name and the handler's, Cmd_<name>, defined
// beside its subsystem. kDefineOnly commands are accepted only in the define
// block. The signature is the command's argument form as its handler reads
// it, for the script checker, the debug window and the fuzz dictionary (the
// dispatcher does not look at it); interp/command_signature.h reads it.
//
// A signature is a letter for each argument, in the order the handler reads
// them; consecutive arguments are separated by commas:
//   n  a numeric expression
//   t  a numeric term: a number, %N, ?N[i] or a numeric alias, no operators
//   s  a string: a "literal", $N, a string alias, or one of two chosen by
//      the logs: ("file")"a""b" or [*label]"a""b" (a when logged, else b)
//   l  a label: *name, or a string whose value starts with '*'
//   *  a label written *name: the command looks for the '*' itself
//   %  a numeric variable target %N
//   $  a string variable target $N
//   ?  an array reference ?N[i]...: an element (mov, getret), an element
//      without its last index (movl's row) or the sizes (dim)
//   #  a colour #rrggbb written directly
//   c  a colour: #rrggbb written directly, or a string whose value is one
//   e  an effect argument: an effect number, or a type, a duration and an
//      optional mask
//   w  a bare word: the name an alias or a user command is given, or a
//      keyword of the command (off, clear, black ...)
//   p  a position letter written directly: l, c, r, or a for all three
// and around the letters:
//   [x]    x may be left out. An optional part ends its sequence, so a later
//          optional argument is nested: n[n[s]] is n, or n, n, or n, n, s.
//   (x|y)  one of the alternatives, told apart by what the script writes
//          there; (x) alone groups x for a repetition.
//   x+     x once or more; zero or more is [x+].
//   x{k}   x exactly k times (2 to 99); runs of fewer than four are
//          written out.
//   !name  the command reads a grammar of its own, which the name stands
//          for: !for (%N = a to b [step s]), !conditions (if's comparisons
//          joined by &&) and !getparam (targets %N, $N, i%N, s%N).
// "" is a command without arguments; a row without a signature does not
// compile. A form that depends on a value is written in its usual form: a
// layer tag (*...) of lsp takes no x, y; effect type 1 takes no duration and
// only types 15 and 18 a mask. The choice commands let their lists go on on
// the next line after a comma.
//
// Rows are grouped by subsystem, alphabetically within a group.

#define TAVREL_COMMANDS(X)                                                   \
  /* Variables, arrays, aliases: interp/varstore_commands.cpp */            \
  X(dim, kDefineOnly, "?")                                                   \
  X(intlimit, kDefineOnly, "tnn")                                            \
  X(numalias, kDefineOnly, "wn")                                             \
  X(stralias, kDefineOnly, "ws")                                             \
  /* Control flow: commands/control_flow.cpp */                              \
  X(break, kAnywhere, "[*]")                                                 \
  X(defsub, kDefineOnly, "w")                                                \
  X(for, kAnywhere, "!for")                                                  \
  X(game, kDefineOnly, "")                                                   \
  X(getparam, kAnywhere, "!getparam")                                        \
  X(gettag, kAnywhere, "(%|$)+")                                             \
  X(gosub, kAnywhere, "l")                                                   \
  X(goto, kAnywhere, "l")                                                    \
  X(if, kAnywhere, "!conditions")                                            \
  X(jumpb, kAnywhere, "")                                                    \
  X(jumpf, kAnywhere, "")                                                    \
  X(loadgosub, kDefineOnly, "l")                                             \
  X(next, kAnywhere, "")                                                     \
  X(noreturn, kAnywhere, "")                                                 \
  X(notif, kAnywhere, "!conditions")                                         \
  X(pretextgosub, kDefineOnly, "l")                                          \
  X(return, kAnywhere, "")                                                   \
  X(rgosub, kDefineOnly, "l")                                                \
  X(skip, kAnywhere, "n")                                                    \
  X(tablegoto, kAnywhere, "nl+")                                             \
  X(texec, kAnywhere, "")                                                    \
  X(textgosub, kDefineOnly, "l")                                             \
  /* Arithmetic: commands/arithmetic_commands.cpp */                         \
  X(add, kAnywhere, "(%n|$s)")                                               \
  X(cos, kAnywhere, "%n")                                                    \
  X(dec, kAnywhere, "%")                                                     \
  X(div, kAnywhere, "%n")                                                    \
  X(inc, kAnywhere, "%")                                                     \
  X(mod, kAnywhere, "%n")                                                    \
  X(mov, kAnywhere, "(%n|?n|$s)")                                            \
  X(mov10, kAnywhere, "%n{10}")                                              \
  X(mov3, kAnywhere, "%nnn")                                                 \
  X(mov4, kAnywhere, "%n{4}")                                                \
  X(mov5, kAnywhere, "%n{5}")                                                \
  X(mov6, kAnywhere, "%n{6}")                                                \
  X(mov7, kAnywhere, "%n{7}")                                                \
  X(mov8, kAnywhere, "%n{8}")                                                \
  X(mov9, kAnywhere, "%n{9}")                                                \
  X(movl, kAnywhere, "?n+")                                                  \
  X(mul, kAnywhere, "%n")                                                    \
  X(rnd, kAnywhere, "%n")                                                    \
  X(rnd2, kAnywhere, "%nn")                                                  \
  X(sin, kAnywhere, "%n")                                                    \
  X(sub, kAnywhere, "%n")                                                    \
  X(tan, kAnywhere, "%n")                                                    \
  /* Strings: commands/string_commands.cpp */                                \
  X(atoi, kAnywhere, "%s")                                                   \
  X(cmp, kAnywhere, "%ss")                                                   \
  X(getlog, kAnywhere, "$n")                                                 \
  X(getret, kAnywhere, "(%|?|$)")                                            \
  X(itoa, kAnywhere, "$n")                                                   \
  X(itoa2, kAnywhere, "$n")                                                  \
  X(len, kAnywhere, "%s")                                                    \
  X(mid, kAnywhere, "$snn")                                                  \
  X(split, kAnywhere, "ss(%|$)+")                                            \
  /* Date, time, files, registry, programs: commands/system_commands.cpp */  \
  X(caption, kAnywhere, "s")                                                 \
  X(date, kAnywhere, "%%%")                                                  \
  X(exec_dll, kAnywhere, "s")                                                \
  X(filecreate, kAnywhere, "s")                                              \
  X(fileexist, kAnywhere, "%s")                                              \
  X(fileremove, kAnywhere, "s")                                              \
  X(getini, kAnywhere, "$sss")                                               \
  X(getreg, kAnywhere, "$ss")                                                \
  X(getversion, kAnywhere, "%")                                              \
  X(labelexist, kAnywhere, "%l")                                             \
  X(minimizewindow, kAnywhere, "")                                           \
  X(readfile, kAnywhere, "$s")                                               \
  X(savetime, kAnywhere, "n%{4}")                                            \
  X(shell, kAnywhere, "s")                                                   \
  X(time, kAnywhere, "%%%")                                                  \
  X(versionstr, kDefineOnly, "ss")                                           \
  X(winexec, kAnywhere, "sn")                                                \
  /* Option switches: commands/option_commands.cpp */                        \
  X(automode_time, kAnywhere, "n")                                           \
  X(btnnowindowerase, kDefineOnly, "")                                       \
  X(ctrlalt, kDefineOnly, "")                                                \
  X(mode_ext, kDefineOnly, "")                                               \
  X(mode_kanade, kDefineOnly, "")                                            \
  X(mode_saya, kDefineOnly, "")                                              \
  X(mode_wave_demo, kDefineOnly, "")                                         \
  X(nodv, kDefineOnly, "")                                                   \
  X(noteraseman, kDefineOnly, "")                                            \
  X(useescspc, kDefineOnly, "")                                              \
  X(usewheel, kDefineOnly, "")                                               \
  X(windowback, kDefineOnly, "")                                             \
  /* Errors and debugging aids: debug/debug_commands.cpp */                  \
  X(chkdbg, kDefineOnly, "%")                                                \
  X(errorsave, kDefineOnly, "")                                              \
  X(grptest, kAnywhere, "s")                                                 \
  X(testfunc, kAnywhere, "")                                                 \
  /* Read flags, logs, global variables: persist/persist_commands.cpp */     \
  X(filelog, kDefineOnly, "")                                                \
  X(globalon, kDefineOnly, "")                                               \
  X(kidokumode, kAnywhere, "n")                                              \
  X(labellog, kDefineOnly, "")                                               \
  /* Start-up, reset, restart and quit: app/engine_commands.cpp */           \
  X(definereset, kAnywhere, "")                                              \
  X(end, kAnywhere, "")                                                      \
  X(reset, kAnywhere, "")                                                    \
  /* Picture loading: graphics/image_commands.cpp */                        \
  X(jpegmode, kDefineOnly, "")                                               \
  X(noloaderror, kDefineOnly, "")                                            \
  X(spi, kDefineOnly, "s")                                                   \
  X(transmode, kDefineOnly, "s")                                             \
  /* Effects: graphics/effect_commands.cpp */                               \
  X(effect, kDefineOnly, "nn[n[s]]")                                         \
  X(effectblank, kDefineOnly, "n")                                           \
  X(effectcut, kDefineOnly, "")                                              \
  X(flushout, kAnywhere, "n")                                                \
  X(geteffectspeed, kAnywhere, "%")                                          \
  X(print, kAnywhere, "e")                                                   \
  X(quake, kAnywhere, "nn")                                                  \
  X(quakex, kAnywhere, "nn")                                                 \
  X(quakey, kAnywhere, "nn")                                                 \
  X(seteffectspeed, kAnywhere, "n")                                          \
  X(windoweffect, kAnywhere, "n[n[s]]")                                      \
  X(yugami, kAnywhere, "n")                                                  \
  /* Drawing: graphics/drawing_commands.cpp */                              \
  X(bar, kAnywhere, "n{7}#")                                                 \
  X(barclear, kAnywhere, "")                                                 \
  X(blt, kAnywhere, "n{6}[nn]")                                              \
  X(deletescreenshot, kAnywhere, "")                                         \
  X(draw, kAnywhere, "")                                                     \
  X(drawbg, kAnywhere, "")                                                   \
  X(drawbg2, kAnywhere, "n{5}")                                              \
  X(drawclear, kAnywhere, "")                                                \
  X(drawfill, kAnywhere, "nnn")                                              \
  X(drawsp, kAnywhere, "n{5}")                                               \
  X(drawsp2, kAnywhere, "n{8}")                                              \
  X(drawtext, kAnywhere, "")                                                 \
  X(getscreenshot, kAnywhere, "nn")                                          \
  X(monocro, kAnywhere, "(#|w)")                                             \
  X(nega, kAnywhere, "n")                                                    \
  X(ofscpy, kAnywhere, "")                                                   \
  X(prnum, kAnywhere, "n{6}#")                                               \
  X(prnumclear, kAnywhere, "")                                               \
  X(repaint, kAnywhere, "")                                                  \
  X(savescreenshot, kAnywhere, "s")                                          \
  X(savescreenshot2, kAnywhere, "s")                                         \
  X(shadedistance, kDefineOnly, "nn")                                        \
  /* Picture tools: graphics/image_tools.cpp */                             \
  X(bmpcut, kAnywhere, "snn")                                                \
  X(bw2a, kAnywhere, "s")                                                    \
  X(bw2a2, kAnywhere, "s")                                                   \
  X(bw2a3, kAnywhere, "s")                                                   \
  X(chainbmp, kAnywhere, "s")                                                \
  X(convgif, kAnywhere, "s")                                                 \
  X(createdummy, kDefineOnly, "s")                                           \
  X(font2bmp, kAnywhere, "snn")                                              \
  X(sp_rgb_gradation, kAnywhere, "n{11}")                                    \
  /* Archives and unpackers: resources/resource_commands.cpp */              \
  X(addzrcdir, kAnywhere, "s")                                               \
  X(arc, kDefineOnly, "s")                                                   \
  X(zr2, kDefineOnly, "")                                                    \
  X(zr3, kDefineOnly, "")                                                    \
  X(zrc, kDefineOnly, "")                                                    \
  X(zrcdir, kDefineOnly, "s")                                                \
  /* Buttons: input/button_commands.cpp */                                   \
  X(btn, kAnywhere, "n{7}")                                                  \
  X(btnarea, kAnywhere, "n")                                                 \
  X(btncancel, kAnywhere, "n")                                               \
  X(btndef, kAnywhere, "(w|s)")                                              \
  X(btndown, kAnywhere, "n")                                                 \
  X(btntime, kAnywhere, "n")                                                 \
  X(btntime2, kAnywhere, "n")                                                \
  X(btntimer, kAnywhere, "n")                                                \
  X(btnwait, kAnywhere, "%")                                                 \
  X(btnwait2, kAnywhere, "%")                                                \
  X(cellcheckexbtn, kAnywhere, "nns")                                        \
  X(cellcheckspbtn, kAnywhere, "nn")                                         \
  X(delbtn, kAnywhere, "n")                                                  \
  X(exbtn, kAnywhere, "nns")                                                 \
  X(exbtn_d, kAnywhere, "s")                                                 \
  X(existspbtn, kAnywhere, "nn")                                             \
  X(getbtntimer, kAnywhere, "%")                                             \
  X(maskbtn, kAnywhere, "n")                                                 \
  X(selectbtnwait, kAnywhere, "%")                                           \
  X(spbtn, kAnywhere, "nn")                                                  \
  X(spbtn2, kAnywhere, "nn")                                                 \
  X(spclclk, kAnywhere, "")                                                  \
  X(spstr, kAnywhere, "s")                                                   \
  X(textbtnwait, kAnywhere, "%")                                             \
  X(transbtn, kAnywhere, "")                                                 \
  /* Pointer: graphics/pointer_commands.cpp */                               \
  X(mousecursor, kAnywhere, "(w|s)")                                         \
  /* Scene: graphics/scene_commands.cpp */                                   \
  X(allsphide, kAnywhere, "")                                                \
  X(allspresume, kAnywhere, "")                                              \
  X(amsp, kAnywhere, "nnn[n]")                                               \
  X(bg, kAnywhere, "(#|w|s)e")                                               \
  X(bgalia, kDefineOnly, "n{4}")                                             \
  X(cell, kAnywhere, "nn")                                                   \
  X(cl, kAnywhere, "pe")                                                     \
  X(csp, kAnywhere, "n")                                                     \
  X(humanorder, kAnywhere, "se")                                             \
  X(humanpos, kDefineOnly, "nnn")                                            \
  X(humanz, kDefineOnly, "n")                                                \
  X(ld, kAnywhere, "pse")                                                    \
  X(lsp, kAnywhere, "nsnn[n]")                                               \
  X(lsph, kAnywhere, "nsnn[n]")                                              \
  X(msp, kAnywhere, "nnn[n]")                                                \
  X(spreload, kAnywhere, "n")                                                \
  X(tal, kAnywhere, "pne")                                                   \
  X(underline, kDefineOnly, "n")                                             \
  X(vsp, kAnywhere, "nn")                                                    \
  X(windowchip, kDefineOnly, "n")                                            \
  /* Text window: text/text_window_commands.cpp */                           \
  X(defaultfont, kDefineOnly, "s")                                           \
  X(erasetextwindow, kAnywhere, "n")                                         \
  X(indent, kAnywhere, "n")                                                  \
  X(logsp, kAnywhere, "nsnn[c+]")                                            \
  X(logsp2, kAnywhere, "nsn{6}[c+]")                                         \
  X(logsph, kAnywhere, "nsnn[c+]")                                           \
  X(logsph2, kAnywhere, "nsn{6}[c+]")                                        \
  X(setcolor, kAnywhere, "nc")                                               \
  X(setfont, kAnywhere, "s")                                                 \
  X(setwindow, kAnywhere, "n{11}(cn{4}|snn)")                                \
  X(setwindow2, kAnywhere, "(c|s)")                                          \
  X(setwindow3, kAnywhere, "n{11}(cn{4}|snn)")                               \
  X(spfont, kDefineOnly, "sn{6}")                                            \
  X(tateyoko, kAnywhere, "n")                                                \
  X(textclear, kAnywhere, "")                                                \
  X(textcommit, kAnywhere, "")                                               \
  X(texthide, kAnywhere, "")                                                 \
  X(textmode, kAnywhere, "n")                                                \
  X(textoff, kAnywhere, "")                                                  \
  X(texton, kAnywhere, "")                                                   \
  X(textshow, kAnywhere, "")                                                 \
  X(zenkakko, kDefineOnly, "")                                               \
  /* Lookback: text/lookback_commands.cpp */                                 \
  X(gettext, kAnywhere, "$")                                                 \
  X(lookbackbutton, kDefineOnly, "s{4}")                                     \
  X(lookbackcolor, kDefineOnly, "#")                                         \
  X(lookbackflush, kAnywhere, "")                                            \
  X(lookbackoff, kAnywhere, "")                                              \
  X(lookbackon, kAnywhere, "")                                               \
  X(lookbacksp, kDefineOnly, "nn")                                           \
  X(maxkaisoupage, kDefineOnly, "n")                                         \
  X(rlookback, kDefineOnly, "")                                              \
  /* Text output: text/text_commands.cpp */                                  \
  X(br, kAnywhere, "")                                                       \
  X(clickstr, kDefineOnly, "sn")                                             \
  X(defaultspeed, kDefineOnly, "nnn")                                        \
  X(linepage, kDefineOnly, "")                                               \
  X(linepage2, kDefineOnly, "n")                                             \
  X(linkcolor, kDefineOnly, "nnn")                                           \
  X(locate, kAnywhere, "nn")                                                 \
  X(puttext, kAnywhere, "s")                                                 \
  X(rubyoff, kAnywhere, "")                                                  \
  X(rubyon, kAnywhere, "[nn[s]]")                                            \
  X(settextspeed, kDefineOnly, "nn")                                         \
  X(textspeed, kAnywhere, "n")                                               \
  X(textspeeddefault, kAnywhere, "")                                         \
  /* Click waits: text/click_wait.cpp */                                     \
  X(abssetcursor, kAnywhere, "nsnn")                                         \
  X(autoclick, kAnywhere, "n")                                               \
  X(automode, kDefineOnly, "")                                               \
  X(click, kAnywhere, "")                                                    \
  X(clickpos, kAnywhere, "%%")                                               \
  X(clickvoice, kDefineOnly, "ss")                                           \
  X(isskip, kAnywhere, "%")                                                  \
  X(lrclick, kAnywhere, "")                                                  \
  X(setcursor, kAnywhere, "nsnn")                                            \
  X(skipoff, kAnywhere, "")                                                  \
  X(tbtnwait, kAnywhere, "(%|$)")                                            \
  /* Waits and read-flag skipping: text/wait_commands.cpp */                 \
  X(delay, kAnywhere, "n")                                                   \
  X(kidokuskip, kDefineOnly, "")                                             \
  X(spwait, kAnywhere, "n")                                                  \
  X(wait, kAnywhere, "n")                                                    \
  /* Keyboard, mouse, traps: input/input_commands.cpp */                     \
  X(checkpage, kAnywhere, "%n")                                              \
  X(escoutcursor, kAnywhere, "nn")                                           \
  X(getcursor, kAnywhere, "")                                                \
  X(getcursorpos, kAnywhere, "%%")                                           \
  X(getenter, kAnywhere, "")                                                 \
  X(getfunction, kAnywhere, "")                                              \
  X(getinsert, kAnywhere, "")                                                \
  X(getmousepos, kAnywhere, "%%")                                            \
  X(getnextline, kAnywhere, "%%")                                            \
  X(getpage, kAnywhere, "")                                                  \
  X(getpageup, kAnywhere, "")                                                \
  X(gettab, kAnywhere, "")                                                   \
  X(gettimer, kAnywhere, "%")                                                \
  X(getzxc, kAnywhere, "")                                                   \
  X(isdown, kAnywhere, "%")                                                  \
  X(isfull, kAnywhere, "%")                                                  \
  X(ispage, kAnywhere, "%")                                                  \
  X(lr_trap, kAnywhere, "(*|w)")                                             \
  X(lr_trap2, kAnywhere, "(*|w)")                                            \
  X(movemousecursor, kAnywhere, "nn")                                        \
  X(resettimer, kAnywhere, "")                                               \
  X(timertrap, kAnywhere, "(*n|w)")                                          \
  X(trap, kAnywhere, "(*|w)")                                                \
  X(trap2, kAnywhere, "(*|w)")                                               \
  X(waittimer, kAnywhere, "n")                                               \
  /* Choices: text/choice_commands.cpp */                                    \
  X(csel, kAnywhere, "(sl)+")                                                \
  X(cselbtn, kAnywhere, "n{4}")                                              \
  X(cselgoto, kAnywhere, "n")                                                \
  X(getcselnum, kAnywhere, "%")                                              \
  X(getcselstr, kAnywhere, "$n")                                             \
  X(menuselectcolor, kDefineOnly, "###")                                     \
  X(menuselectvoice, kDefineOnly, "s{7}")                                    \
  X(select, kAnywhere, "(sl)+")                                              \
  X(selectcolor, kDefineOnly, "##")                                          \
  X(selectvoice, kDefineOnly, "sss")                                         \
  X(selgosub, kAnywhere, "(sl)+")                                            \
  X(selnum, kAnywhere, "%s+")                                                \
  /* Sound effects and voices: sound/effect_commands.cpp */                  \
  X(chvol, kAnywhere, "nn")                                                  \
  X(defsevol, kDefineOnly, "n")                                              \
  X(defvoicevol, kDefineOnly, "n")                                           \
  X(dsound, kDefineOnly, "")                                                 \
  X(dwave, kAnywhere, "ns")                                                  \
  X(dwaveload, kAnywhere, "ns")                                              \
  X(dwaveloop, kAnywhere, "ns")                                              \
  X(dwaveplay, kAnywhere, "n")                                               \
  X(dwaveplayloop, kAnywhere, "n")                                           \
  X(dwavestop, kAnywhere, "n")                                               \
  X(getsevol, kAnywhere, "%")                                                \
  X(getvoicevol, kAnywhere, "%")                                             \
  X(lookbackvoice, kDefineOnly, "s")                                         \
  X(sevol, kAnywhere, "n")                                                   \
  X(soundpressplgin, kDefineOnly, "s")                                       \
  X(voicevol, kAnywhere, "n")                                                \
  X(voltest, kAnywhere, "")                                                  \
  X(wave, kAnywhere, "s")                                                    \
  X(waveloop, kAnywhere, "s")                                                \
  X(wavestop, kAnywhere, "")                                                 \
  /* Music: sound/music_commands.cpp */                                      \
  X(bgm, kAnywhere, "s")                                                     \
  X(bgmdownmode, kAnywhere, "n")                                             \
  X(bgmfadein, kAnywhere, "n")                                               \
  X(bgmfadeout, kAnywhere, "n")                                              \
  X(bgmonce, kAnywhere, "s")                                                 \
  X(bgmsave, kAnywhere, "s")                                                 \
  X(bgmstop, kAnywhere, "")                                                  \
  X(bgmvol, kAnywhere, "n")                                                  \
  X(defbgmvol, kDefineOnly, "n")                                             \
  X(defmp3vol, kDefineOnly, "n")                                             \
  X(delbgmvol, kDefineOnly, "")                                              \
  X(getbgmvol, kAnywhere, "%")                                               \
  X(getmp3vol, kAnywhere, "%")                                               \
  X(loopbgm, kAnywhere, "ss")                                                \
  X(loopbgmstop, kAnywhere, "")                                              \
  X(mp3, kAnywhere, "s")                                                     \
  X(mp3fadein, kAnywhere, "n")                                               \
  X(mp3fadeout, kAnywhere, "n")                                              \
  X(mp3loop, kAnywhere, "s")                                                 \
  X(mp3save, kAnywhere, "s")                                                 \
  X(mp3stop, kAnywhere, "")                                                  \
  X(mp3vol, kAnywhere, "n")                                                  \
  X(play, kAnywhere, "s")                                                    \
  X(playonce, kAnywhere, "s")                                                \
  X(playstop, kAnywhere, "")                                                 \
  X(stop, kAnywhere, "")                                                     \
  /* CD audio: sound/cd_commands.cpp */                                      \
  X(cdfadeout, kAnywhere, "n")                                               \
  X(getcdvol, kAnywhere, "%")                                                \
  X(resetcdrestorevol, kAnywhere, "")                                        \
  X(restorecdvol, kAnywhere, "")                                             \
  X(setcdrestorevol, kAnywhere, "n")                                         \
  X(setcdvol, kAnywhere, "n")
