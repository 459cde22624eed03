#pragma once
// The record editor's page of a patient's standing diet conditions: the
// exclusions ("Exclusiones") and nutrient conditions ("Condiciones"), both
// texts of tokens closed by "." whose first letter is the category. This
// is the page's content as a list of items to write (so it is tested
// without painting) and the edits its clicks make to the two lists.

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace DietConditionsPage {

// Category letters in page order and their captions.
inline const QString Letras = QStringLiteral("SFAIGPRNJ");
QString Caption(QChar letra); // untranslated; empty for another letter
// Categories whose title reads "Excluir" + caption.
inline const QString LetrasExclusion = QStringLiteral("FIAGRP");
// Categories edited in the exclusions dialog; "N" goes to the condition dialog.
inline const QString LetrasDialogoExclusiones = QStringLiteral("SRAFIP");

// Click zones besides the tokens (1 .. number of tokens).
constexpr int ZonaAnadirBase = 1001; // + position of the letter in Letras
constexpr int ZonaBanco = 9998;
constexpr int ZonaBorrarTodo = 9999;

// The tokens of the joined lists (exclusions first), in order.
QStringList Tokens(const QString& exclusiones, const QString& condiciones);

struct Item
{
    enum Kind
    {
        NewLine, // `size` lines
        Field,   // a label and its text (the bank line)
        Title,
        Text,
    };
    Kind kind = Text;
    QString text;
    QString label;
    double size = 1;
    int zone = -1;
    bool accent = false;
    bool softWrap = false;
};

// The page: the bank line, each listed category (all but G and J) with its
// tokens described and its "Añadir", and "Borrar todo" when there are
// tokens. `describe` gives a token's description, its category's caption
// first (as `InterpretaCondicionDieta` reads it), `tra` translates.
QList<Item> Layout(const QString& exclusiones, const QString& condiciones, const QString& bancoEnUso,
                   const std::function<QString(const QString& token)>& describe,
                   const std::function<QString(const QString&)>& tra);

// The letter of the category a zone stands for: the token's first letter
// for a token zone, the category of an "Añadir" zone; a null char for none.
QChar CategoriaDeZona(int zone, const QStringList& tokens);

// A nutrient range: "N~" id "~" minimum "~" maximum.
struct RangoDeNutriente
{
    int id = 0;
    int minimo = 0;
    int maximo = 999999;
};
// The token's fields as whole numbers (0 when unreadable); an empty token is
// a new range without limits.
RangoDeNutriente LeeRango(const QString& token);

// Removes the first whole token (and its ".") from a list.
QString QuitaToken(const QString& lista, const QString& token);

// The condition dialog's answer on a nutrient range: OK (1) replaces the
// token with the range typed, unless that range has no limits (then the
// token is only removed and the result is false: the caller beeps); 3
// removes the token; anything else changes nothing.
bool AplicaRango(QString& condiciones, const QString& token, int resultado, const RangoDeNutriente& rango);

} // namespace DietConditionsPage
