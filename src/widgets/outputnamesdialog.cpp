#include "outputnamesdialog.h"

#include "ui_outputnamesdialog.h"

#include <QPushButton>

namespace widgets {

OutputNamesDialog::OutputNamesDialog(QWidget *parent)
    : QDialog(parent), m_ui(std::make_unique<Ui::OutputNamesDialog>())
{
    m_ui->setupUi(this);
    //: The name the example picture has in the dialog's example.
    m_exampleName = tr("photo");
    m_example.name = m_exampleName;
    connect(m_ui->patternEdit, &QLineEdit::textChanged, this, &OutputNamesDialog::showExample);
    connect(m_ui->buttonBox, &QDialogButtonBox::accepted, this, &OutputNamesDialog::accept);
    connect(m_ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    setPattern(pipeline::OutputNames::defaultPattern());
}

OutputNamesDialog::~OutputNamesDialog() = default;

void OutputNamesDialog::setPattern(const QString &pattern)
{
    m_ui->patternEdit->setText(pattern);
    showExample(); // also when the text was already there
}

QString OutputNamesDialog::pattern() const
{
    return m_ui->patternEdit->text();
}

void OutputNamesDialog::setSkipsTakenNames(bool on)
{
    (on ? m_ui->skipButton : m_ui->addNumberButton)->setChecked(true);
}

bool OutputNamesDialog::skipsTakenNames() const
{
    return m_ui->skipButton->isChecked();
}

void OutputNamesDialog::setExample(const pipeline::NameFields &fields, const QString &format)
{
    m_example = fields;
    if (m_example.name.isEmpty())
        m_example.name = m_exampleName;
    m_format = format;
    showExample();
}

void OutputNamesDialog::accept()
{
    // Enter in the field reaches here too.
    if (pipeline::OutputNames::problem(pattern()).isEmpty())
        QDialog::accept();
}

void OutputNamesDialog::showExample()
{
    const QString problem = pipeline::OutputNames::problem(pattern());
    m_ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(problem.isEmpty());
    if (!problem.isEmpty()) {
        //: Under the name pattern; %1 says why it cannot be used, as a phrase.
        m_ui->exampleLabel->setText(tr("Cannot be used: %1").arg(problem));
        return;
    }
    // A name too long for this picture may suit shorter ones.
    const pipeline::ResultName name =
        pipeline::OutputNames::fileName(pattern(), m_example, m_format);
    //: Under the name pattern: %1 is the name it gives the example picture, or
    //: why it gives none.
    m_ui->exampleLabel->setText(
        tr("Example: %1").arg(name.problem.isEmpty() ? name.fileName : name.problem));
}

} // namespace widgets
