// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QSize>
#include <QString>

class QDialog;
class QWidget;

namespace framework {

// The frame of the program's dialogs: a title bar with a close box only (no minimise, no
// maximise), a fixed size, and wide enough that the window manager can show the whole title.
// A dialog whose size is already fixed keeps it. A Qt::Tool dialog stays one.
void SetDialogFrame(QDialog& dialog);

// The width a dialog needs for the window manager to show `title` whole: the title in the
// boldest, largest title-bar font of the common desktops, with the window icon and the close
// box beside it.
int TitleBarWidth(const QString& title);

// Shows a dialog modally, framed as above, and returns its result. It blocks the window it
// belongs to (its parent and the parent's own parents), not the whole program: the tray icon
// and its pop-up menu answer while it is open, as they would on the desktop the program
// comes from. A signal or "Quitter" that ends the program ends the dialog too; once a signal
// has asked the program to end, no dialog is shown any more.
int ExecModal(QDialog& dialog);

// Moves a window so that a frame of `size` (by default the window's own) is centred on the
// screen's free area.
void CentreOnScreen(QWidget* window, QSize size = {});

// Asks for one line of text: a dialog titled `caption` with the `prompt` above a field that
// offers `value`, selected, and takes up to 255 characters; "OK" and "Annuler". Centred on the
// screen and shown with ExecModal. True, with the field's text in `value`, after "OK"; false,
// with `value` unchanged, after "Annuler", Esc or the close box.
bool InputQuery(QWidget* parent, const QString& caption, const QString& prompt, QString& value);

} // namespace framework
