#pragma once

#include "report/layout.h"
#include "report/runfactory.h"
#include "store/cardstore.h"

#include <QWidget>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;

namespace widgets {
class GroupBox;
class Label;
class LinkField;
class PictureButton;
class SpinEdit;
class StatusBar;
} // namespace widgets

// The main window: the card count and series letter, the two print
// commands, and the card store's data chain, which lives as long as the window.
class TCartelle : public QWidget
{
    Q_OBJECT

public:
    // Builds every control, then opens the card store; a failure to open it
    // is reported before the window shows, and the window opens all the same.
    explicit TCartelle(QWidget *parent = nullptr);
    ~TCartelle() override;

    // Where a sheet run goes: by default the modal print preview. Tests
    // look at the runs instead.
    using ReportViewer = std::function<void(QWidget *parent, const report::RunFactory &makeRun)>;
    void setReportViewer(ReportViewer viewer);

    // The card store's data chain and the card sheet, to look at.
    const store::Connection &connection() const { return ADOConnection; }
    const store::QueryDataSet &selection() const { return ADODataSetSelezione; }
    const report::Layout &cardSheet() const { return ReportTombola; }

    // Handlers. They raise failures; the bindings run them guarded.
    void FormCreate();
    void FormDestroy();
    void Button1Click();   // card printing command
    void Button2Click();   // board printing command
    void cxButton3Click(); // electronic board

private:
    void buildControls();

    // Controls, named as in the window's layout; each carries its name as
    // its object name.
    QFrame *Panel1 = nullptr;
    QLabel *Image1 = nullptr;
    widgets::Label *Label4 = nullptr;
    widgets::Label *Label2 = nullptr;
    widgets::Label *Label3 = nullptr;
    widgets::LinkField *cxHyperLinkEdit1 = nullptr;
    widgets::GroupBox *GroupBox2 = nullptr;
    widgets::PictureButton *cxButton1 = nullptr;
    widgets::GroupBox *GroupBox1 = nullptr;
    widgets::SpinEdit *NumeroCartelle = nullptr;
    widgets::PictureButton *cxButton2 = nullptr;
    QLineEdit *Edit1 = nullptr;
    widgets::PictureButton *cxButton3 = nullptr;
    widgets::StatusBar *dxStatusBar1 = nullptr;

    // The card store's data chain and the two sheets.
    store::Connection ADOConnection;
    store::QueryDataSet ADODataSetSelezione{&ADOConnection};
    store::DataSource DataSourceCartelle{&ADODataSetSelezione};
    store::DBPipeline DBPipeReport{&DataSourceCartelle};
    report::Layout ReportTombola;
    report::Layout ReportCartellone;

    ReportViewer showReport;
};
