// SPDX-FileCopyrightText: 2026 The Kestrimo developers
// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "game/outputs.h"
#include "skins/skinset.h"

#include <QDir>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>

// A program folder in a temporary directory, with skins whose tiles are solid colours, so that
// a pixel tells which tile was drawn.
class ProgramFolder {
public:
    QTemporaryDir dir;

    QString path() const { return dir.path() + '/'; }

    static QColor TileColour(game::Tile tile, int shade = 0) {
        const int i = static_cast<int>(tile);
        return QColor(20 * i + 10, 200 - 15 * i, shade);
    }

    // Writes a skin whose every tile is 20 x 20 in its own colour.
    void addSkin(const QString& name, int shade = 0) const {
        QDir(dir.path()).mkpath(name);
        for (int i = 0; i < game::kTileCount; ++i) {
            const auto tile = static_cast<game::Tile>(i);
            QImage image(20, 20, QImage::Format_RGB888);
            image.fill(TileColour(tile, shade));
            image.save(path() + name + '/' + skins::SkinSet::fileName(tile), "BMP");
        }
    }
};

class RecordingSound : public sound::SoundOutput {
public:
    QStringList played;
    void play(const QString& path) override { played << path; }
};
