// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

// The sound module's file (module.h), built into the program: the program folder stays
// one executable beside its skins.
asm(R"(
    .section .rodata
    .balign 64
    .globl kestrimo_sound_module
    .hidden kestrimo_sound_module
kestrimo_sound_module:
    .incbin ")" KESTRIMO_SOUND_MODULE R"("
    .globl kestrimo_sound_module_end
    .hidden kestrimo_sound_module_end
kestrimo_sound_module_end:
    .previous
)");
