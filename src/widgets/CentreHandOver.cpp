/*
 * Creates three hidden line edits under the window, named Edit1, Edit2 and Edit3, and keeps a map
 * from source names to generator buttons. startGenerator clicks the button registered under
 * Edit2's current text.
 */
#include "CentreHandOver.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QWidget>

namespace {
QLineEdit* hiddenField(QWidget* window, const char* name)
{
    auto* field = new QLineEdit(window);
    field->setObjectName(QLatin1String(name));
    field->hide();
    return field;
}
} // namespace

CentreHandOver::CentreHandOver(QWidget* window)
    : QObject(window)
    , m_point(hiddenField(window, "Edit1"))
    , m_source(hiddenField(window, "Edit2"))
    , m_label(hiddenField(window, "Edit3"))
{
}

void CentreHandOver::addGenerator(const QString& source, QAbstractButton* generator)
{
    // A second registration under the same source replaces the first.
    m_generators.insert(source, generator);
}

bool CentreHandOver::startGenerator() const
{
    // A registered button that has since been deleted reads as null through its QPointer, so it
    // counts as not registered.
    QAbstractButton* generator = m_generators.value(m_source->text());
    if (!generator)
        return false;
    generator->click();
    return true;
}
