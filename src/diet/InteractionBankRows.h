#pragma once
// The food-drug interaction bank as the diet's interaction alerts read it:
// drugs, foods (with the diet exclusions that stand for them), interactions
// and the relations of each drug, by key. The food-bank module fills it from
// the bank file (the diet window's own copy, which it never saves).

#include <QHash>
#include <QList>
#include <QString>

struct InteractionBankRows
{
    struct Farmaco
    {
        int Id = 0;
        QString Nombre;
    };
    struct Alimento
    {
        int Id = 0;
        QString Alimento;
        QString Exclusiones;
        QString Implicitas;
    };
    struct Interaccion
    {
        int Id = 0;
        QString Interaccion;
        QString Recomendacion;
    };
    struct Relacion
    {
        int IdF = 0;
        int IdA = 0;
        int IdI = 0;
    };

    QHash<int, Farmaco> farmacos;
    QHash<int, Alimento> alimentos;
    QHash<int, Interaccion> interacciones;
    // A drug's relations in the bank's order ("IdF;IdA;IdI").
    QHash<int, QList<Relacion>> relaciones;
};
