// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tscore.h"

#include "framework/classiclook.h"
#include "framework/dialogs.h"
#include "scorefile.h"
#include "scorelines.h"

#include "framework/guard.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QShowEvent>
#include <QStyledItemDelegate>

namespace scores {
namespace {

// Builds the Hall of Fame window and refreshes its table at each showing. The constructor lays out
// controls of fixed size and gives the grid a model that has read nothing yet. showEvent then
// queues FormActivate, which reads the score file, hands the lines to the model and puts the
// current cell back on the first one. The grid paints through its own delegate and overrides the
// mouse and cursor handlers that would move the current cell.
constexpr int kColumnWidth = 70;
constexpr int kRowHeight = 20;

// Each cell's text sits 2 pixels in from the cell's left and top edges and is cut at its
// edges: no margins, no ellipsis, no focus frame.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        // The view paints its cells with one shared painter, so the clip, font and pen set here
        // must not leak into the next cell.
        painter->save();
        painter->setClipRect(option.rect);
        painter->setFont(option.font);
        painter->setPen(option.palette.color(QPalette::Text));
        painter->drawText(option.rect.adjusted(2, 2, 0, 0),
                          Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                          index.data().toString());
        painter->restore();
    }
};

// A line along the top edge of its area, lowered: dark above light.
class TopLine : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // Only pixel rows 0 and 1 are painted; the rest of the widget's height lets the panel show
    // through.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(framework::kShadow);
        painter.drawLine(0, 0, width() - 1, 0);
        painter.setPen(framework::kHighlight);
        painter.drawLine(0, 1, width() - 1, 1);
    }
};

} // namespace

ScoreGrid::ScoreGrid(QWidget* parent) : QTableView(parent) {
    setItemDelegate(new CellDelegate(this));
    setShowGrid(false);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);
    setDragEnabled(false);
    setCornerButtonEnabled(false);
    setWordWrap(false);
    setTextElideMode(Qt::ElideNone);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        // A minimum of 0 keeps the style's own minimum section size from standing in the way of
        // the 20-pixel rows.
        header->setMinimumSectionSize(0);
        header->setSectionResizeMode(QHeaderView::Fixed);
        header->setHighlightSections(false);
    }
    horizontalHeader()->setDefaultSectionSize(kColumnWidth);
    verticalHeader()->setDefaultSectionSize(kRowHeight);

    QFont font(QStringLiteral("Arial"));
    // Pixels rather than points, so that the text keeps fitting the fixed row height whatever the
    // screen's DPI.
    font.setPixelSize(11);
    font.setBold(true);
    setFont(font);
    QPalette palette = this->palette();
    // The WinPanel frame takes its edge colours from these four roles; the other roles keep their
    // values.
    palette.setColor(QPalette::Light, framework::kHighlight);
    palette.setColor(QPalette::Midlight, framework::ButtonFace());
    palette.setColor(QPalette::Dark, framework::kShadow);
    palette.setColor(QPalette::Shadow, Qt::black);
    setPalette(palette);
}

// The base class would make the first row matching the typed text current.
void ScoreGrid::keyboardSearch(const QString&) {}

// The view asks here where a cursor key leads; answering with the current cell cancels the move.
// setCurrentIndex does not pass through here, so code can still place the cell.
QModelIndex ScoreGrid::moveCursor(CursorAction, Qt::KeyboardModifiers) {
    return currentIndex();
}

// A click only gives the grid the focus.
void ScoreGrid::mousePressEvent(QMouseEvent* event) {
    setFocus(Qt::MouseFocusReason);
    event->accept();
}
// The base class is left out here and in the two handlers below, so that a drag or a double click
// has no effect on the cells.
void ScoreGrid::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
}
void ScoreGrid::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}
void ScoreGrid::mouseDoubleClickEvent(QMouseEvent* event) {
    event->accept();
}

TScore::TScore(std::function<QString()> programDir, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      m_programDir(std::move(programDir)) {
    setWindowTitle(QString(26, u' ') + QStringLiteral("Kestrimo  Hall Of Fame"));
    QWidget* client = framework::FixedClientArea(this, {306, 417}, 7);

    using framework::BevelPanel;
    using framework::StaticText;
    using Bevel = BevelPanel::Bevel;
    StaticText1 =
        new StaticText(client, {0, 0, 305, 33}, QStringLiteral("       H I G H   S C O R E S  "),
                       framework::TitleFont(24), framework::kMaroon, framework::kInfoBackground);

    Panel1 = new BevelPanel(client, framework::kInfoBackground, Bevel::Lowered);
    Panel1->setGeometry(0, 41, 306, 347);
    // Drawn on the panel itself, so beneath every other control of it.
    Bevel1 = new TopLine(Panel1);
    Bevel1->setGeometry(3, 37, 300, 12);
    // Created before the four captions, which are its siblings, so that they are drawn above it.
    // Their geometry therefore counts from Panel1's corner.
    Panel2 = new BevelPanel(Panel1, framework::ButtonFace(), Bevel::Lowered, Bevel::Raised);
    Panel2->setGeometry(2, 3, 303, 30);
    const QFont header = framework::TitleFont(13);
    const auto headerText = [&](QRect geometry, const char* caption) {
        return new StaticText(Panel1, geometry, QString::fromUtf8(caption), header,
                              framework::kAqua, framework::kDesktop);
    };
    StaticText2 = headerText({6, 8, 65, 19}, "    N O M    ");
    StaticText3 = headerText({75, 8, 67, 19}, "   D A T E   ");
    StaticText4 = headerText({147, 8, 71, 19}, "  T E M P S ");
    StaticText5 = headerText({224, 8, 71, 19}, "  M I N E S  ");

    m_model = new ScoreTableModel(this);
    Scor = new ScoreGrid(Panel1);
    // Reaches Panel1's right and bottom edges: 2 + 304 = 306 and 40 + 307 = 347. The columns take
    // 4 * 70 = 280 pixels, which leaves 24 for the frame and the vertical scroll bar.
    Scor->setGeometry(2, 40, 304, 307);
    Scor->setModel(m_model);
    Scor->setCurrentIndex(m_model->index(0, 0));

    Button1 = new QPushButton(QStringLiteral("OK"), client);
    Button1->setGeometry(106, 392, 75, 25);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(Scor, Button1);
    Scor->setFocus(); // the grid has the focus at the first showing
}

void TScore::FormActivate() {
    // The two texts are joined as they stand, so the folder must already end in a separator.
    const QString path = m_programDir() + ScoreFile::fileName();
    // The reading finishes before setLines is entered, so an exception leaves the model untouched.
    m_model->setLines(ScoreLines::read(path));
    // The model reset has dropped the current cell. Row 0 exists even for an empty file, as
    // rowCount gives at least 1.
    Scor->setCurrentIndex(m_model->index(0, 0));
}

// The queued call runs from the event loop after this handler returns. The window is its context
// object, so the call is dropped if the window is destroyed first.
void TScore::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (event->spontaneous()) // the window system showing it again, not a new showing
        return;
    // Centred at the first showing only, so that later ones do not undo a move by the user.
    if (!m_placed) {
        m_placed = true;
        framework::CentreOnScreen(this);
    }
    // Read once the window is up: an error box then shows over it, and the window still opens.
    QMetaObject::invokeMethod(
        this, [this] { framework::Guard([this] { FormActivate(); }); }, Qt::QueuedConnection);
}

void TScore::keyPressEvent(QKeyEvent* event) {
    // QDialog would reject, and so close, on Esc. Other keys go on to it, and Enter thus clicks
    // the default button.
    if (event->matches(QKeySequence::Cancel)) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace scores
