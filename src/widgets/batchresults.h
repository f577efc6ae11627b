#pragma once

#include <QFrame>
#include <QList>
#include <QString>

#include <memory>

class QTreeWidgetItem;

namespace Ui {
class BatchResults;
}

namespace widgets {

// What the last batch did, above the image list until the user closes it:
// how it ended, how many were converted, each image that failed with the
// reason (choosing one finds its row), and a button that opens the folder
// the results went to.
class BatchResults : public QFrame
{
    Q_OBJECT

public:
    struct Failure
    {
        int image = -1; // the caller's number for it, given back by failureChosen()
        QString path;
        QString reason;
    };

    explicit BatchResults(QWidget *parent = nullptr);
    ~BatchResults() override;

    // Shows itself with `outcome` ("Completed", "Stopped"), `counts` beside
    // it and the failures in the order given.
    void showResults(const QString &outcome, const QString &counts, const QList<Failure> &failures);
    // A failure whose row has left the list stays listed, greyed: it can no
    // longer be found.
    void setFindable(int image, bool findable);

    // As tall as the counts need at the width the view has: they wrap at a
    // larger font or in a narrow window, and the splitter the view sits in
    // never asks a height for a width.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void failureChosen(int image);
    void openDestinationClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void choose(const QTreeWidgetItem *item);
    // The counts beside the outcome while they fit on its line, else on a
    // line of their own under it.
    void arrangeHeadline();

    std::unique_ptr<Ui::BatchResults> m_ui;
    bool m_countsBeside = true;
};

} // namespace widgets
