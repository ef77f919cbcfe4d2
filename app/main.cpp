#include "about/taboutbox.h"
#include "app/tform1.h"
#include "scores/tscore.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrimo"));
    // Hidden and minimised, the program lives on in its tray icon; only the main window's
    // closing or "Quitter" ends it.
    QApplication::setQuitOnLastWindowClosed(false);

    // The framework's own texts in French (the font dialog, the edit fields' menus).
    QTranslator translator;
    if (translator.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                        QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&translator);

    TForm1 form;
    about::TAboutBox aboutBox(&form);
    scores::TScore score(skins::ProgramDir, &form);
    form.AboutBox = &aboutBox;
    form.Score = &score;
    form.show();
    return QApplication::exec();
}
