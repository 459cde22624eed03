#pragma once
// The diet-files panel (`FlaDietas`) of the diet window's lower panel: a
// tile per diet file of the open patient (or of the general diets folder
// when no patient is open), the open diet's tile darker; a click opens that
// diet after the current one is offered for saving.

#include "uikit/ui/UnitFramePaint32.h"

#include <QList>

class TFrmMainABS;

class DietFilesPanel : public TFramePaint32
{
    Q_OBJECT
public:
    explicit DietFilesPanel(TFrmMainABS& window, QWidget* parent = nullptr);

    struct Tile
    {
        QString path;  // "Datos/" or "DietasCarpeta/" + the file name
        QString title;
        QString date;  // "???" when the file's date cannot be read
        bool open = false;
    };
    // The tiles in the order shown (the records from the last to the first).
    QList<Tile> Tiles() const;
    // Opens the diet of a tile (its index in Tiles()).
    void AbrirTile(int index);

private:
    void paintTiles(FramePaint32Page& page);

    TFrmMainABS& m_window;
    QList<Tile> m_tiles; // as last painted
};
