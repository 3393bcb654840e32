#include "Windows.h"

#include "CourseTab.h"
#include "StudentIdentity.h"
#include "Unit1.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"

#include <QLabel>
#include <QWidget>

void Windows::create()
{
    // A failure half-way (a damaged database fails while the windows bind
    // to it) leaves nothing behind for the caller to report.
    try {
        wire();
    } catch (...) {
        destroy();
        throw;
    }
}

void Windows::wire()
{
    Form6 = new TForm6();
    Form1 = new TForm1();
    Form13 = new TForm13();
    Form4 = new TForm4();
    DataModule2 = new TDataModule2();
    Form3 = new TForm3();
    Form5 = new TForm5();
    Form7 = new TForm7();
    Form8 = new TForm8();

    Form6->setMainWindow(Form1);
    Form5->setStudentIdentity(&StudentIdentity::name, &StudentIdentity::group);
    Form1->bindTopics(DataModule2->Turok);
    Form1->setWindows({ Form6, Form13, Form7, Form4, Form3 });
    Form7->setPasswordTable(DataModule2->Tpas);
    Form7->setEditCommand(Form1->N1);
    Form4->setTopicTree(
        Form1->TreeView1, [] { Form1->markTreeChanged(); }, Form1->ImageList2.value(0));
    Form4->bindTables(DataModule2->Turok, DataModule2->Tjurnal, true);
    // Credits changed in the editor show in the status bar at once.
    QObject::connect(Form4->CourseSheet, &CourseTab::saved, Form1,
        [](const CourseSettings::Course &course) { Form1->StatusBar1[2]->setText(course.creditsLine()); });
}

void Windows::destroy()
{
    delete Form8;
    Form8 = nullptr;
    delete Form7;
    Form7 = nullptr;
    delete Form5;
    Form5 = nullptr;
    delete Form3;
    Form3 = nullptr;
    delete Form4;
    Form4 = nullptr;
    delete Form13;
    Form13 = nullptr;
    delete Form1;
    Form1 = nullptr;
    delete Form6;
    Form6 = nullptr;
    // Last: the windows above may still hold the tables.
    delete DataModule2;
    DataModule2 = nullptr;
}
