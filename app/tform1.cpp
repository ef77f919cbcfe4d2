// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "tform1.h"

#include "boardview.h"
#include "widgets.h"

#include "about/taboutbox.h"
#include "scores/tscore.h"
#include "skins/discovery.h"

#include "desktop/tray.h"
#include "desktop/x11window.h"
#include "files/bmp.h"
#include "files/folders.h"
#include "framework/classiclook.h"
#include "framework/dialogs.h"
#include "framework/fontdialog.h"
#include "framework/guard.h"
#include "framework/strtoint.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QStyle>
#include <QStyleFactory>
#include <QSystemTrayIcon>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

namespace app {

namespace {

constexpr int kMenuHeight = 22;

// Read by the program's own bitmap reader: Qt's would first scan its image plugins. Built in,
// it decodes; were it ever not to, the error box says so and the window has no icon.
QIcon ProgramIcon() {
    QIcon icon;
    framework::Guard([&] {
        QFile file(QStringLiteral(":/kestrimo/icons/kestrimo.bmp"));
        file.open(QIODevice::ReadOnly);
        icon = QIcon(QPixmap::fromImage(files::DecodeBitmap(file.readAll())));
    });
    return icon;
}

// Names a component as the program has always named it: a name no skin may take
// (componentNames).
template <class Component> Component* Named(Component* component, const char* name) {
    component->setObjectName(QLatin1StringView(name));
    return component;
}

// A skin item's caption, without the shortcut text after its tab.
QString Caption(const QAction* item) {
    return item->text().section(u'\t', 0, 0);
}

sound::SoundOutput* SoundFor(const Environment& env,
                             std::unique_ptr<sound::SoundOutput>& systemSound) {
    if (env.sound)
        return env.sound;
    systemSound = sound::MakeSystemSoundOutput();
    return systemSound.get();
}

} // namespace

TForm1::TForm1(Environment environment)
    : m_env(std::move(environment)), m_skin(SoundFor(m_env, m_systemSound)), m_game(*this) {
    setWindowTitle(QStringLiteral("Kestrimo  OrvanelSoft   "));
    setWindowIcon(ProgramIcon());
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    T1.setInterval(1000);
    T1.setTimerType(Qt::PreciseTimer); // a clock: one tick a second, not roughly
    connect(&T1, &QTimer::timeout, this, &TForm1::T1Timer);

    Named(&T1, "T1");
    FD = Named(new FontChoice(this), "FD");
    FD->font = QFont(QStringLiteral("Sans Serif"), 8);
    FD->colour = QApplication::palette().color(QPalette::WindowText);

    createControls();
    createActions();
    createMenus();
    m_drag = new WindowDrag(this, {centralWidget(), Panel1, Panel3, Label1}, Magn);
    m_titleBar = new TitleBar(this);
    qApp->installEventFilter(this);
    FormCreate();
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TForm1::createControls() {
    // The window's navy shows around the controls; the menu bar keeps the system's colours.
    auto* client = new QWidget(this);
    QPalette navy = client->palette();
    navy.setColor(QPalette::Window, framework::kNavy);
    client->setPalette(navy);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    using framework::BevelPanel;
    using Bevel = BevelPanel::Bevel;
    Panel1 = Named(new BevelPanel(client, framework::kDesktop, Bevel::Raised, Bevel::None, 5, true),
                   "Panel1");
    Panel1->setGeometry(0, 52, 241, 241);
    Panel1->setFocusPolicy(Qt::StrongFocus);

    Jeu = Named(new FaceButton(client), "Jeu");
    Jeu->setGeometry(6, 7, 37, 37);

    Panel2 = Named(
        new BevelPanel(client, framework::kAppWorkspace, Bevel::Raised, Bevel::Lowered, 2, false),
        "Panel2");
    Panel2->setGeometry(18, 70, 207, 207);
    // The board's frame is no drag surface: a press on it must not reach the window below.
    Panel2->setAttribute(Qt::WA_NoMousePropagation);
    Image1 = Named(new BoardView(Panel2), "Image1");
    Image1->move(3, 3);
    connect(Image1, &BoardView::pressed, this, &TForm1::Image1MouseDown);

    Panel3 = Named(
        new BevelPanel(client, framework::kInfoBackground, Bevel::None, Bevel::Lowered, 1, true),
        "Panel3");
    Panel3->setGeometry(50, 4, 137, 42);
    Label1 = Named(new QLabel(QStringLiteral("00:00"), Panel3), "Label1");
    QFont clock(QStringLiteral("DSEG7 Classic"));
    clock.setPixelSize(33);
    clock.setBold(true);
    Label1->setFont(clock);
    // A label paints its own background in its parent's colour: a tick then repaints the label
    // alone, not the panel and the window behind it.
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::WindowText, framework::kMaroon);
    lp.setColor(QPalette::Window, framework::kInfoBackground);
    Label1->setPalette(lp);
    Label1->setAutoFillBackground(true);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->move(3, 3);

    Jeu2 = Named(new FaceButton(client), "Jeu2");
    Jeu2->setGeometry(199, 7, 37, 37);

    for (FaceButton* face : {Jeu, Jeu2})
        connect(face, &QPushButton::clicked, this,
                [this] { framework::Guard([this] { JeuClick(); }); });
}

// The start-up sequence. A failing step shows its error and the next steps still run, so the
// program stays usable (a read-only folder, a broken "Default" skin).
void TForm1::FormCreate() {
    using framework::Guard;
    Guard([this] { createTrayIcon(); });
    Guard([this] { m_drag->MagnetEvent = WindowDrag::MagnetEventKind::LeftDown; });
    Guard([this] {
        m_titleBar->setTitleBar(false);
        // Centred on the desktop at its first showing.
        framework::CentreOnScreen(this, TitleBar::kClientSize);
    });
    Guard([this] { AddSkins(); });
    Guard([this] { m_game.random.SeedRandom(m_env.now()); });
    Guard([this] { m_skin.SkinDir = m_env.programDir() + QStringLiteral("Default/"); });
    Guard([this] { m_skin.LoadSkin(); });
    Guard([this] { m_scoreFile.createIfMissing(m_env.programDir()); });
    Guard([this] { m_game.MineCountText = "10"; });
    Guard([this] { LoadGame(10); });
    Panel1->setFocus();
}

void TForm1::FormDestroy() {
    m_skin.FreeSkin();
    if (trayIcon)
        trayIcon->hide();
}

QAction* TForm1::command(QMenu* menu, const char* name, const QString& caption,
                         void (TForm1::*handler)(), const QKeySequence& shortcut) {
    QAction* action = Named(menu->addAction(caption), name);
    action->setShortcut(shortcut);
    connect(action, &QAction::triggered, this,
            [this, handler] { framework::Guard([this, handler] { (this->*handler)(); }); });
    return action;
}

// The check marks toggle before their handlers run, as a click on the item does.
void TForm1::createActions() {
    Menu = Named(new QMenu(QStringLiteral("Menu"), this), "Menu");
    New = command(Menu, "New", QStringLiteral("Recommencer"), &TForm1::NewClick,
                  QKeySequence("Ctrl+N"));
    Named(Menu->addSeparator(), "N2");
    Perso = command(Menu, "Perso", QStringLiteral("Bombes"), &TForm1::PersoClick,
                    QKeySequence("Ctrl+B"));
    Son = command(Menu, "Son", QStringLiteral("Son"), &TForm1::SonClick);
    Son->setCheckable(true);
    Son->setChecked(true);
    Named(Menu->addSeparator(), "N3");
    Mini =
        command(Menu, "Mini", QStringLiteral("&Minimiser"), &TForm1::MiniClick, QKeySequence("F2"));
    Aff = command(Menu, "Aff", QStringLiteral("Afficher titre"), &TForm1::AffClick,
                  QKeySequence("F3"));
    Aff->setCheckable(true);
    Magn =
        command(Menu, "Magn", QStringLiteral("Magnétiz"), &TForm1::MagnClick, QKeySequence("F4"));
    Magn->setCheckable(true);
    Named(Menu->addSeparator(), "N4");
    Scores = command(Menu, "Scores", QStringLiteral("Montrer Scores"), &TForm1::ScoresClick);
    Eff = command(Menu, "Eff", QStringLiteral("Effacer Scores"), &TForm1::EffClick);
    Named(Menu->addSeparator(), "N1");
    Quit = command(Menu, "Quit", QStringLiteral("Quitter"), &TForm1::QuitClick,
                   QKeySequence("Ctrl+Q"));

    Peaux = Named(new QMenu(QStringLiteral("Skins"), this), "Peaux");

    PM1 = Named(new QMenu(this), "PM1");
    Mini2 = command(PM1, "Mini2", QStringLiteral("Minimiser"), &TForm1::MiniClick);
    New2 = command(PM1, "New2", QStringLiteral("Recommencer"), &TForm1::NewClick);
    Hide = command(PM1, "Hide", QStringLiteral("Cacher"), &TForm1::HideClick);
    Aff2 = command(PM1, "Aff2", QStringLiteral("Afficher"), &TForm1::Aff2Click);
    Named(PM1->addSeparator(), "N5");
    About2 = command(PM1, "About2", QStringLiteral("A Propos"), &TForm1::AboutClick);
    Quit2 = command(PM1, "Quit2", QStringLiteral("Quitter"), &TForm1::QuitClick);
    PM1->setDefaultAction(Hide);
}

void TForm1::createMenus() {
    Named(menuBar(), "MainMenu1");
    menuBar()->setFixedHeight(kMenuHeight);
    // The bar keeps the classic window's height, whatever the desktop's style: Plasma 6's
    // Breeze draws taller items, which the bar then hid behind its extension arrow.
    // A Qt without Fusion gives no style: the bar then keeps the desktop's.
    if (QStyle* barStyle = QStyleFactory::create(QStringLiteral("Fusion"))) {
        barStyle->setParent(menuBar());
        menuBar()->setStyle(barStyle);
    }
    menuBar()->addMenu(Menu);
    menuBar()->addMenu(Peaux);
    // Runs straight from the bar, without a submenu.
    About = Named(menuBar()->addAction(QStringLiteral("A propos...")), "About");
    connect(About, &QAction::triggered, this,
            [this] { framework::Guard([this] { AboutClick(); }); });
    // The window's shortcuts live on the window, so they answer while the menus are closed.
    addActions(Menu->actions());
}

void TForm1::createTrayIcon() {
    desktop::WatchTrayContextMenu();
    // Asked first: the bus answers while Qt makes the icon (and asks the bus the same).
    const auto isStatusNotifierItem = desktop::AskTrayIsStatusNotifierItem();
    // The window's icon, decoded once.
    trayIcon = new QSystemTrayIcon(windowIcon(), this);
    trayIcon->setToolTip(QStringLiteral("Kestrimo!"));
    // A host on the session bus draws the item's menu itself from what the program publishes:
    // GNOME's AppIndicator extension, XFCE's panel and Plasma never ask the program to open
    // one. The window stays where it is as their menu opens: taking the focus would close the
    // menu (KWin). An XEmbed icon opens PM1 itself on a right press (trayRightPress).
    if (isStatusNotifierItem())
        trayIcon->setContextMenu(PM1);
    connect(trayIcon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                framework::Guard([this, reason] {
                    // Where the host said where (ContextMenu(x, y)): on a Wayland desktop the
                    // X pointer is stale over the panel.
                    if (reason == QSystemTrayIcon::Context)
                        trayRightPress(
                            desktop::TakeTrayContextMenuPosition().value_or(QCursor::pos()));
                    else if (reason == QSystemTrayIcon::Trigger)
                        trayLeftPress();
                });
            });
    // Where no tray exists the program runs without one.
    trayIcon->show();
}

// The window's component names, which a skin item's name may not take: the names of its
// objects, the skin items' included, but not those of the windows it owns (the About box, the
// Hall of Fame, a dialog) nor those Qt gives its own (a layout's "_layout", a style's "fusion",
// "qt_...").
QStringList TForm1::componentNames() const {
    QStringList names;
    const std::function<void(const QObject*)> collect = [&](const QObject* parent) {
        for (const QObject* child : parent->children()) {
            if (qobject_cast<const QDialog*>(child))
                continue;
            const QString& name = child->objectName();
            if (!name.isEmpty() && !name.startsWith(u"qt_") &&
                !qobject_cast<const QLayout*>(child) && !qobject_cast<const QStyle*>(child))
                names << name;
            collect(child);
        }
    };
    collect(this);
    return names;
}

// One item under "Skins" for every skin folder beside the program, in the file system's order.
// A folder whose name is refused shows its error and gets no item; the scan goes on.
void TForm1::AddSkins() {
    QCoreApplication::processEvents();
    const QString programDir = m_env.programDir();
    QChar key('1');
    for (const files::FolderEntry& entry : files::ListFolder(programDir)) {
        if (entry.name.startsWith('.') || !entry.isFolder ||
            !skins::IsSkinFolder(programDir, entry.name))
            continue;
        framework::Guard([&] {
            skins::CheckComponentName(entry.name, componentNames());
            // The menu shows the shortcut's text after a tab; the window's key handling matches
            // the presses (FormKeyDown).
            const skins::SkinShortcut shortcut(key);
            QString text = u'#' + QString(key) + QStringLiteral("  ") + entry.name;
            if (!shortcut.text().isEmpty())
                text += u'\t' + shortcut.text();
            QAction* item = Peaux->addAction(text);
            item->setObjectName(entry.name);
            m_skinShortcuts.emplace_back(item, shortcut);
            connect(item, &QAction::triggered, this,
                    [this, item] { framework::Guard([this, item] { SkinsClick(item); }); });
            key = skins::NextKeyCharacter(key);
        });
    }
}

void TForm1::SkinsClick(QAction* sender) {
    m_skin.FreeSkin();
    const QString caption = Caption(sender);
    m_skin.SkinDir = m_env.programDir() + caption.mid(4) + '/';
    Peaux->setTitle(QStringLiteral("Skin : ") + caption);
    m_skin.LoadSkin();
    LoadGame(framework::StrToInt(m_game.MineCountText));
}

about::TAboutBox& TForm1::aboutBox() {
    if (!m_aboutBox)
        m_aboutBox = new about::TAboutBox(this);
    return *m_aboutBox;
}

scores::TScore& TForm1::hallOfFame() {
    if (!m_hallOfFame)
        m_hallOfFame = new scores::TScore(m_env.programDir, this);
    return *m_hallOfFame;
}

void TForm1::ScoresClick() {
    framework::ExecModal(hallOfFame());
}

void TForm1::EffClick() {
    scores::ClearScores(this, m_scoreFile, m_env.scores);
}

void TForm1::AboutClick() {
    framework::ExecModal(aboutBox());
}

void TForm1::NewClick() {
    LoadGame(framework::StrToInt(m_game.MineCountText));
}

void TForm1::JeuClick() {
    Panel1->setFocus();
    Jeu->setCaption(QStringLiteral("J"));
    Jeu2->setCaption(QStringLiteral("J"));
    LoadGame(framework::StrToInt(m_game.MineCountText));
}

void TForm1::PersoClick() {
    QString reply = QString::fromStdString(m_game.MineCountText);
    framework::InputQuery(this, QStringLiteral("Personalisation"),
                          QStringLiteral("Nombre de bombes"), reply);

    // Longer replies, and negative ones, give the standard count. A reply that is no number
    // raises the conversion error before anything is stored, so the game in progress goes on.
    const std::string text = reply.toStdString();
    std::int32_t count = reply.size() > 2 ? -1 : framework::StrToInt(text);
    if (count < 0) {
        m_game.MineCountText = "10";
        LoadGame(10);
        return;
    }
    m_game.MineCountText = text;
    LoadGame(count);
}

void TForm1::SonClick() {
    m_skin.SoundOn = Son->isChecked();
}

void TForm1::MiniClick() {
    m_titleBar->minimise();
}

void TForm1::AffClick() {
    m_titleBar->setTitleBar(Aff->isChecked());
}

void TForm1::MagnClick() {
    // The magnet's state is its check mark; MagnetEvent keeps its value across switches.
}

void TForm1::QuitClick() {
    QCoreApplication::quit();
}

void TForm1::showMainWindow() {
    if (windowState() & Qt::WindowMinimized)
        setWindowState(windowState() & ~Qt::WindowMinimized);
    desktop::ResetInitialStateToNormal(windowHandle());
    show();
    raise();
    activateWindow();
}

void TForm1::HideClick() {
    hide();
    PM1->setDefaultAction(Aff2);
}

void TForm1::Aff2Click() {
    showMainWindow();
    PM1->setDefaultAction(Hide);
}

void TForm1::trayRightPress(QPoint at) {
    raise();
    activateWindow();
    // Qt closes every pop-up as the program goes inactive. Right after its window was hidden or
    // minimised, the loss of the focus may reach the program only after this press, and the menu
    // would open and vanish at once: it opens once the program is inactive, or half a second on.
    const QWindow* focus = QGuiApplication::focusWindow();
    const bool losingFocus =
        QGuiApplication::applicationState() == Qt::ApplicationActive &&
        (!focus || !focus->isVisible() || focus->visibility() == QWindow::Minimized);
    if (!losingFocus) {
        PM1->popup(at);
        return;
    }
    auto* pending = new QObject(this); // both waits end with it
    const auto open = [this, at, pending, opened = std::make_shared<bool>(false)] {
        if (std::exchange(*opened, true))
            return;
        pending->deleteLater();
        framework::Guard([this, at] { PM1->popup(at); });
    };
    // Queued: in whatever order Qt tells of the new state and closes the pop-ups, the menu
    // opens after both.
    connect(
        qApp, &QGuiApplication::applicationStateChanged, pending,
        [open](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                open();
        },
        Qt::QueuedConnection);
    QTimer::singleShot(500, pending, open);
}

void TForm1::trayLeftPress() {
    showMainWindow();
}

void TForm1::Label1DblClick() {
    framework::FontDialog dialog(FD->font, FD->colour, this);
    if (framework::ExecModal(dialog) != QDialog::Accepted)
        return;
    FD->font = dialog.selectedFont();
    FD->colour = dialog.currentColour();
    Label1->setFont(FD->font);
    QPalette p = Label1->palette();
    p.setColor(QPalette::WindowText, FD->colour);
    Label1->setPalette(p);
    Label1->adjustSize();
}

// The board view passes presses on its cells, always inside the board.
void TForm1::Image1MouseDown(game::MouseButton button, int column, int row) {
    framework::Guard([&] { m_game.Image1MouseDown(button, column, row); });
}

void TForm1::T1Timer() {
    framework::Guard([this] { m_game.T1Timer(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    bool taken = true; // one that failed half-way is not handed on
    framework::Guard([&] { taken = previewEvent(watched, event); });
    return taken;
}

// A key pressed anywhere in the window; true where it was handled.
bool TForm1::FormKeyDown(QKeyEvent* key) {
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    const auto mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == 0) {
        // Enter clicks the face that has the focus, or else Jeu, once.
        (QApplication::focusWidget() == Jeu2 ? Jeu2 : Jeu)->click();
        return true;
    }
    // Where two skin items share a key, the first in the menu answers.
    for (const auto& [item, shortcut] : m_skinShortcuts)
        if (shortcut.matches(*key)) {
            item->trigger();
            return true;
        }
    return false;
}

// The window's keys and the clock's double click, before the widgets see them.
bool TForm1::previewEvent(QObject* watched, QEvent* event) {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        return !QApplication::activeModalWidget() && FormKeyDown(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonDblClick:
        if (widget == Label1) {
            Label1DblClick();
            return true;
        }
        return false;
    default:
        return false;
    }
}

void TForm1::closeEvent(QCloseEvent* event) {
    // Closing the main window ends the program, whatever other window is open or hidden.
    framework::Guard([this, event] {
        QMainWindow::closeEvent(event);
        if (event->isAccepted())
            QCoreApplication::quit();
    });
}

// --- Outputs of the game ------------------------------------------------------------------------

void TForm1::drawTile(game::Tile tile, int column, int row) {
    Image1->drawTile(m_skin.image(tile), column, row);
}

void TForm1::setFaceCaption(game::Face face, std::string_view caption) {
    (face == game::Face::Jeu ? Jeu : Jeu2)
        ->setCaption(QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void TForm1::setBoardEnabled(bool enabled) {
    Image1->setPressesEnabled(enabled);
}

void TForm1::playSkinSound(game::Sound sound) {
    m_skin.PlaySkinSound(sound);
}

void TForm1::setClockText(std::string_view text) {
    Label1->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
    Label1->adjustSize();
}

void TForm1::setTimerEnabled(bool enabled) {
    // start() on a running timer would restart its rhythm.
    if (!enabled)
        T1.stop();
    else if (!T1.isActive())
        T1.start();
}

bool TForm1::timerEnabled() const {
    return T1.isActive();
}

// What follows a won board: the name, the score line, the Hall of Fame.
void TForm1::winEntry() {
    scores::WinEntry(this, m_scoreFile, hallOfFame(),
                     {.clockText = Label1->text(),
                      .mineCountText = QString::fromStdString(m_game.MineCountText)},
                     m_env.scores);
}

} // namespace app
