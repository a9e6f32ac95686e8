#pragma once

// The hidden fields of the main window that carry a multi-point map request
// between a result tab and the centre-point chooser: `Edit2` names the tab
// that asks ("0" forward, "1" reverse, "2" places), the chooser leaves the
// centre point (lng "," lat) in `Edit1` and its label in `Edit3`, then clicks
// the hidden generator the tab registered under its name.

#include <QMap>
#include <QObject>
#include <QPointer>

class QAbstractButton;
class QLineEdit;
class QWidget;

class CentreHandOver : public QObject
{
    Q_OBJECT

public:
    // Makes the three fields as hidden children of `window`.
    explicit CentreHandOver(QWidget* window);

    QLineEdit* point() const { return m_point; }   // Edit1
    QLineEdit* source() const { return m_source; } // Edit2
    QLineEdit* label() const { return m_label; }   // Edit3

    void addGenerator(const QString& source, QAbstractButton* generator);
    // Clicks the generator named by Edit2; false when it names none.
    bool startGenerator() const;

private:
    QLineEdit* m_point;
    QLineEdit* m_source;
    QLineEdit* m_label;
    QMap<QString, QPointer<QAbstractButton>> m_generators;
};
