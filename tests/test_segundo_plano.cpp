// Work run aside hands the window what it returned or threw, on the window's thread, and only while the
// part that asked for it is there; what nobody takes is let go where it cannot hold the window up.
#include "desk/apoyo/segundo_plano.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace {

// Says on which thread the value it stands for was let go; a moved-from one says nothing.
class Testigo {
public:
    explicit Testigo(std::shared_ptr<std::promise<std::thread::id>> soltado) : soltado_(std::move(soltado)) {}
    Testigo(Testigo&&) = default;
    Testigo& operator=(Testigo&&) = default;
    ~Testigo()
    {
        if (soltado_)
            soltado_->set_value(std::this_thread::get_id());
    }

private:
    std::shared_ptr<std::promise<std::thread::id>> soltado_;
};

} // namespace

TEST(SegundoPlano, WhatTheTaskReturnedOrThrewReachesTheWindowsThread)
{
    struct Caso {
        const char* nombre;
        std::function<int()> tarea;
        std::optional<int> valor;
        std::string fallo;
    };
    const Caso casos[] = {
        {"a value returned is handed over", [] { return 42; }, 42, {}},
        {"an exception thrown is thrown again where the result is taken",
         []() -> int { throw std::runtime_error("sin servidor"); }, std::nullopt, "sin servidor"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QObject contexto;
        bool llamado = false;
        bool en_la_ventana = false;
        std::optional<int> valor;
        std::string fallo;
        segundo_plano::ejecutar(&contexto, c.tarea, [&](segundo_plano::Resultado<int> resultado) {
            llamado = true;
            en_la_ventana = QThread::currentThread() == QCoreApplication::instance()->thread();
            try {
                valor = resultado.tomar();
            } catch (const std::runtime_error& error) {
                fallo = error.what();
            }
        });
        ASSERT_TRUE(QTest::qWaitFor([&] { return llamado; }, 5000));
        EXPECT_TRUE(en_la_ventana);
        EXPECT_EQ(valor, c.valor);
        EXPECT_EQ(fallo, c.fallo);
    }
}

// A result nobody takes may hold a store whose connections are still being made: let go on the task's
// thread when the asker was gone as the task ended; on the window's only when it went in the moment between.
TEST(SegundoPlano, AResultWhoseAskerIsGoneIsDroppedUnseen)
{
    struct Caso {
        const char* nombre;
        bool ido_antes_del_fin;
        bool soltado_en_la_tarea; // else on the window's
    };
    const Caso casos[] = {
        {"an asker gone before the task ends has it dropped on the task's thread", true, true},
        {"an asker gone between the task's end and the call has it dropped on the window's thread", false,
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        auto contexto = std::make_unique<QObject>();
        auto soltado = std::make_shared<std::promise<std::thread::id>>();
        std::future<std::thread::id> donde = soltado->get_future();
        std::promise<void> terminar;
        bool llamado = false;
        std::jthread hilo;
        segundo_plano::ejecutar(
            contexto.get(), hilo,
            [soltado, fin = terminar.get_future().share()] {
                fin.wait();
                return Testigo(soltado);
            },
            [&](segundo_plano::Resultado<Testigo>) { llamado = true; });
        const std::thread::id de_la_tarea = hilo.get_id();
        if (c.ido_antes_del_fin)
            contexto.reset();
        terminar.set_value();
        hilo.join();
        contexto.reset();
        QTest::qWait(20);
        EXPECT_FALSE(llamado);
        ASSERT_EQ(donde.wait_for(std::chrono::seconds(0)), std::future_status::ready);
        EXPECT_EQ(donde.get(), c.soltado_en_la_tarea ? de_la_tarea : std::this_thread::get_id());
    }
}
