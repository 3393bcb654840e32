#pragma once

// The shell's windows and the data module as the program wires them, opened
// on the course in the current directory; the other windows are left out.
#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit6.h"

#include <memory>

struct ShellWindows {
    std::unique_ptr<TForm6> signIn;
    std::unique_ptr<TForm1> main;
    std::unique_ptr<TDataModule2> data;
    std::unique_ptr<TForm3> picture;

    void open()
    {
        signIn = std::make_unique<TForm6>();
        Form6 = signIn.get();
        main = std::make_unique<TForm1>();
        Form1 = main.get();
        data = std::make_unique<TDataModule2>();
        DataModule2 = data.get();
        picture = std::make_unique<TForm3>();
        main->bindTopics(data->Turok);
        signIn->setMainWindow(main.get());
        main->setWindows({ signIn.get(), nullptr, nullptr, nullptr, picture.get() });
    }

    void close()
    {
        main.reset();
        Form1 = nullptr;
        picture.reset();
        data.reset();
        DataModule2 = nullptr;
        signIn.reset();
        Form6 = nullptr;
    }

    ~ShellWindows() { close(); }
};
