#pragma once
// The photo library in recipe mode, as the bank editor opens it: the bank's
// file name and its recipes (id, name) go in; the library reads nothing else
// of the editor. The patient module fills the link in the context's table
// (`context.moduleTable<RecipePhotosLink>()`); empty until it does, and the
// editor's button then says the library is not available.

#include <QList>
#include <QString>

#include <functional>
#include <utility>

class QWidget;

struct RecipePhotosLink
{
    using Recipes = QList<std::pair<qint64, QString>>;
    std::function<void(QWidget* anchor, const QString& bankFile, const Recipes& recipes)> open;
};
