#pragma once

#include <QString>

class QDialog;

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
// comes from. A signal or "Quitter" that ends the program ends the dialog too.
int ExecModal(QDialog& dialog);

} // namespace framework
