#include "tform1.h"

#include "boardview.h"
#include "widgets.h"

#include "framework/guard.h"
#include "framework/strtoint.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QScreen>

namespace {

// Classic system colours of the window's parts.
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kDesktop(0x00, 0x80, 0x80);
const QColor kAppWorkspace(0x80, 0x80, 0x80);
const QColor kInfoBackground(0xFF, 0xFF, 0xE1);
const QColor kMaroon(0x80, 0x00, 0x00);

constexpr int kOuterWidth = 243;
constexpr int kOuterHeight = 315;
constexpr int kMenuHeight = 22;

skins::SoundOutput* SoundFor(const Environment& env,
                             std::unique_ptr<skins::SoundOutput>& systemSound) {
    if (env.sound)
        return env.sound;
    systemSound = skins::MakeSystemSoundOutput();
    return systemSound.get();
}

} // namespace

TForm1::TForm1(Environment environment)
    : m_env(std::move(environment)), m_skin(SoundFor(m_env, m_systemSound)), m_game(*this) {
    setWindowTitle(QStringLiteral("Kestrimo  OrvanelSoft   "));
    setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    QFont font = this->font();
    font.setPixelSize(11);
    setFont(font);
    T1.setInterval(1000);
    T1.setTimerType(Qt::PreciseTimer); // a clock: one tick a second, not roughly
    connect(&T1, &QTimer::timeout, this, &TForm1::T1Timer);

    createControls();
    qApp->installEventFilter(this);
    FormCreate();
}

TForm1::~TForm1() {
    qApp->removeEventFilter(this);
    FormDestroy();
}

void TForm1::createControls() {
    menuBar()->setFixedHeight(kMenuHeight);
    menuBar()->addMenu(QStringLiteral("Menu"));
    menuBar()->addMenu(QStringLiteral("Skins"));
    menuBar()->addAction(QStringLiteral("A propos..."));

    // The window's navy shows around the controls; the menu bar keeps the system's colours.
    auto* client = new QWidget(this);
    QPalette navy = client->palette();
    navy.setColor(QPalette::Window, kNavy);
    client->setPalette(navy);
    client->setAutoFillBackground(true);
    setCentralWidget(client);

    using Bevel = BevelPanel::Bevel;
    Panel1 = new BevelPanel(client, kDesktop, Bevel::Raised, Bevel::None, 5, true);
    Panel1->setGeometry(0, 52, 241, 241);
    Panel1->setFocusPolicy(Qt::StrongFocus);

    Jeu = new FaceButton(client);
    Jeu->setGeometry(6, 7, 37, 37);

    Panel2 = new BevelPanel(client, kAppWorkspace, Bevel::Raised, Bevel::Lowered, 2, false);
    Panel2->setGeometry(18, 70, 207, 207);
    Image1 = new BoardView(Panel2);
    Image1->move(3, 3);
    connect(Image1, &BoardView::pressed, this, &TForm1::Image1MouseDown);

    Panel3 = new BevelPanel(client, kInfoBackground, Bevel::None, Bevel::Lowered, 1, true);
    Panel3->setGeometry(50, 4, 137, 42);
    Label1 = new QLabel(QStringLiteral("00:00"), Panel3);
    QFont clock(QStringLiteral("DSEG7 Classic"));
    clock.setPixelSize(33);
    clock.setBold(true);
    Label1->setFont(clock);
    QPalette lp = Label1->palette();
    lp.setColor(QPalette::WindowText, kMaroon);
    Label1->setPalette(lp);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->move(3, 3);

    Jeu2 = new FaceButton(client);
    Jeu2->setGeometry(199, 7, 37, 37);

    for (FaceButton* face : {Jeu, Jeu2})
        connect(face, &QPushButton::clicked, this,
                [this] { framework::Guard([this] { JeuClick(); }); });
}

// The start-up sequence. A failing step shows its error and the next steps still run, so the
// program stays usable (a read-only folder, a broken "Default" skin).
void TForm1::FormCreate() {
    using framework::Guard;
    Guard([this] {
        setWindowFlag(Qt::FramelessWindowHint, true);
        resize(kOuterWidth, kOuterHeight);
        // Centred on the desktop at its first showing.
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - QPoint(kOuterWidth / 2, kOuterHeight / 2));
    });
    Guard([this] { m_game.random.SeedRandom(m_env.now()); });
    Guard([this] { m_skin.SkinDir = m_env.programDir() + QStringLiteral("Default/"); });
    Guard([this] { m_skin.LoadSkin(); });
    Guard([this] { m_game.MineCountText = "10"; });
    Guard([this] { LoadGame(10); });
    Panel1->setFocus();
}

void TForm1::FormDestroy() {
    m_skin.FreeSkin();
}

void TForm1::JeuClick() {
    Panel1->setFocus();
    Jeu->setCaption(QStringLiteral("J"));
    Jeu2->setCaption(QStringLiteral("J"));
    LoadGame(framework::StrToInt(m_game.MineCountText));
}

void TForm1::Image1MouseDown(game::MouseButton button, int x, int y) {
    framework::Guard([&] { m_game.Image1MouseDown(button, x, y); });
}

void TForm1::T1Timer() {
    framework::Guard([this] { m_game.T1Timer(); });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this || QApplication::activeModalWidget())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Escape) {
        close();
        return true;
    }
    const Qt::KeyboardModifiers mods =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier) {
        // Enter clicks the face that has the focus, or else Jeu, once.
        FaceButton* face = QApplication::focusWidget() == Jeu2 ? Jeu2 : Jeu;
        face->click();
        return true;
    }
    return false;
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

bool TForm1::boardEnabled() const {
    return Image1->pressesEnabled();
}

void TForm1::playSkinSound(std::string_view name) {
    m_skin.PlaySkinSound(name);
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
