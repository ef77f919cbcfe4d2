// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "taboutbox.h"

#include "contact.h"

#include "framework/classiclook.h"
#include "framework/dialogs.h"
#include "framework/guard.h"

#include <QDesktopServices>
#include <QFrame>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>

namespace about {
namespace {

// The picture of ProgramIcon: 32 x 32 pixels, stretched to 64 x 64 without smoothing, and
// transparent where it has the colour of its bottom-left pixel.
QPixmap ProgramPicture() {
    // With 32-bit ARGB, setPixel() below takes a colour with alpha; in a palette format it would
    // take a colour index.
    QImage picture = QImage(QStringLiteral(":/about/kestrimo.bmp"))
                         .convertToFormat(QImage::Format_ARGB32); // built in: it always loads
    // Copied before the loop, which clears this very pixel on reaching the bottom row; the rest of
    // that row must still compare with the old colour.
    const QRgb transparent = picture.pixel(0, picture.height() - 1);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixel(x, y) == transparent)
                picture.setPixel(x, y, qRgba(0, 0, 0, 0));
    // Scaled only after the transparent pixels are cut out. Each pixel becomes a plain 2 x 2
    // block, so no edge pixel blends with the removed background.
    return QPixmap::fromImage(
        picture.scaled(64, 64, Qt::IgnoreAspectRatio, Qt::FastTransformation));
}

// A label that sizes itself to its text. A text of the designed layout keeps its designed
// width (designedWidth > 0); a setting's text takes the width it needs.
QLabel* MakeLabel(QLabel* label, QWidget* parent, QPoint at, int designedWidth, QFont font,
                  const QColor& colour = Qt::black) {
    // The label arrives without a parent; from here the parent owns and deletes it.
    label->setParent(parent);
    label->setTextFormat(Qt::PlainText);
    if (designedWidth > 0)
        font = framework::Fitted(font, label->text(), designedWidth);
    label->setFont(font);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->move(at);
    // Comes last because the size follows from the text and the font set above. A later change of
    // either needs another adjustSize().
    label->adjustSize();
    return label;
}

// For plain labels. The overload above takes a label already made, so that a subclass such as
// ClickLabel gets the same treatment.
QLabel* MakeLabel(QWidget* parent, QPoint at, int designedWidth, const QString& text,
                  const QFont& font, const QColor& colour = Qt::black) {
    return MakeLabel(new QLabel(text), parent, at, designedWidth, font, colour);
}

} // namespace

// Every press sets the flag anew: with the left button held, a right press clears it, and the left
// release that follows is no click.
void ClickLabel::mousePressEvent(QMouseEvent* event) {
    m_pressed = event->button() == Qt::LeftButton;
    event->accept();
}

void ClickLabel::mouseReleaseEvent(QMouseEvent* event) {
    // Qt sends the release to the label that took the press, even when the pointer has left it, so
    // the position is checked: dragging off the label cancels the click.
    const bool click = m_pressed && event->button() == Qt::LeftButton &&
                       rect().contains(event->position().toPoint());
    m_pressed = false;
    event->accept();
    if (click)
        emit clicked();
}

TAboutBox::TAboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setWindowTitle(QStringLiteral("A propos"));
    QWidget* client = framework::FixedClientArea(this, {337, 309}, 5);
    const QFont dialogFont = framework::DialogFont();
    const QFont title13 = framework::TitleFont(13);
    const QFont title12 = framework::TitleFont(12);

    using framework::BevelPanel;
    using Bevel = BevelPanel::Bevel;
    Panel1 = new BevelPanel(client, framework::ButtonFace(), Bevel::Lowered, Bevel::Raised);
    // The panel ends at 281 of the client's 309 pixels; OKButton fills 284 to 309 below it.
    Panel1->setGeometry(0, 0, 337, 281);

    ProgramIcon = new QLabel(Panel1);
    ProgramIcon->setGeometry(8, 8, 64, 64);
    ProgramIcon->setPixmap(ProgramPicture());

    ProductName = MakeLabel(Panel1, {96, 16}, 160, QStringLiteral("Kestrimo par Orvanel"), title13,
                            framework::kBlue);
    Version = MakeLabel(Panel1, {96, 40}, 98, QStringLiteral("3.0  juillet 2001"), title13,
                        framework::kBlue);
    Credit =
        MakeLabel(Panel1, {40, 80}, 250, QStringLiteral("Une production OrvanelSoft OpenSource"),
                  title12, framework::kMaroon);

    // The blanks push "VERSION 3.0 Final" onto the second line; the first part fits the first.
    const QString firstLine = QStringLiteral("Démineur personnalisable par Orvanel");
    Comments =
        new QLabel(firstLine + QString(26, u' ') + QStringLiteral("VERSION 3.0 Final"), Panel1);
    Comments->setTextFormat(Qt::PlainText);
    Comments->setWordWrap(true);
    Comments->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fitted to the first line alone, at the label's own width of 265; the whole text is meant to
    // take two lines.
    Comments->setFont(framework::Fitted(title13, firstLine, 265));
    QPalette blue = Comments->palette();
    blue.setColor(QPalette::WindowText, framework::kBlue);
    Comments->setPalette(blue);
    Comments->setGeometry(32, 104, 265, 33);

    QFont link = title12;
    link.setUnderline(true);
    // The cast is sound because MakeLabel returns the very pointer it was given. Width 0 leaves
    // the font unfitted, since the address is a setting.
    Label1 =
        static_cast<ClickLabel*>(MakeLabel(new ClickLabel(QString::fromUtf8(ContactMailAddress)),
                                           Panel1, {136, 264}, 0, link, framework::kMaroon));
    connect(Label1, &ClickLabel::clicked, this,
            [this] { framework::Guard([this] { Label1Click(); }); });

    Label2 = MakeLabel(
        Panel1, {24, 142}, 267,
        QStringLiteral("Si ce soft vous plait n'hésitez pas à envoyer 50fr ou plus!"), dialogFont);
    Label3 =
        MakeLabel(Panel1, {22, 157}, 102, QStringLiteral("à l'adresse suivante : "), dialogFont);
    Label7 = MakeLabel(Panel1, {262, 224}, 26, QStringLiteral("Merci"), dialogFont);
    Label4 = MakeLabel(Panel1, {88, 264}, 36, QStringLiteral("e-mail : "), dialogFont);

    Panel2 = new BevelPanel(Panel1, framework::kInfoBackground, Bevel::Lowered);
    Panel2->setGeometry(81, 181, 160, 65);
    // Positions are relative to Panel2. From top to bottom the lines are Label8 at 12, Label9 at
    // 28 and Label6 at 44.
    Label6 = MakeLabel(Panel2, {13, 44}, 0, QString::fromUtf8(kPostalTown), dialogFont);
    Label8 = MakeLabel(Panel2, {14, 12}, 0, QString::fromUtf8(kPostalRecipient), dialogFont);
    Label9 = MakeLabel(Panel2, {12, 28}, 0, QString::fromUtf8(kPostalStreet), dialogFont);

    OKButton = new QPushButton(QStringLiteral("OK"), client);
    OKButton->setGeometry(127, 284, 75, 25);
    // Enter reaches this button through QDialog::keyPressEvent, so TAboutBox::keyPressEvent must
    // keep passing other keys on.
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);
}

QUrl TAboutBox::mailUrl() {
    // QUrl encodes the blank in the subject. A "?" or "#" in the address itself would end the
    // address part early.
    return QUrl(QStringLiteral("mailto:") + QString::fromUtf8(ContactMailAddress) +
                QStringLiteral("?subject=Kestrimo 2001"));
}

void TAboutBox::Label1Click() {
    QDesktopServices::openUrl(mailUrl());
}

void TAboutBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore after minimising.
    // Only the first show by the program centres the box; later ones leave its position alone.
    if (!event->spontaneous() && !m_placed) {
        m_placed = true;
        framework::CentreOnScreen(this);
    }
}

void TAboutBox::keyPressEvent(QKeyEvent* event) {
    // No cancel button: Esc leaves the box open.
    if (event->matches(QKeySequence::Cancel)) {
        // QDialog's own handler would reject the dialog on this key, so it must not see it. The
        // close box sends a close event instead and is unaffected.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace about
