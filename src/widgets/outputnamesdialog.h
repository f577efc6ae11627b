#pragma once

#include "pipeline/outputformats.h"
#include "pipeline/outputnames.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class OutputNamesDialog;
}

namespace widgets {

// Lets the user choose the pattern of the results' names, with the name it
// gives an example picture, and what becomes of a picture whose name is
// taken. A pattern that cannot name results shows why, and the dialog
// cannot be accepted with it.
class OutputNamesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OutputNamesDialog(QWidget *parent = nullptr);
    ~OutputNamesDialog() override;

    void setPattern(const QString &pattern);
    QString pattern() const;
    void setSkipsTakenNames(bool on);
    bool skipsTakenNames() const;
    // The picture and format the example name is made for; without a name,
    // a picture named "photo" (in the user's language).
    void setExample(const pipeline::NameFields &fields, const QString &format);

    void accept() override;

private:
    void showExample();

    std::unique_ptr<Ui::OutputNamesDialog> m_ui;
    pipeline::NameFields m_example;
    QString m_exampleName; // when the window gives none
    QString m_format = pipeline::DefaultFormat;
};

} // namespace widgets
