#include "ScriptRunner.h"

#include <cmath>
#include <optional>

#include "Engine/Scene/World.h"
#include "Engine/UI/CanvasLayout.h"
#include "Engine/UI/Text.h"

namespace {
std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

bool IsAtOrBelow(const Engine::SceneObject* object, const Engine::SceneObject& ancestor) {
    for (const Engine::Transform* t = object ? &object->GetTransform() : nullptr; t; t = t->Parent())
        if (&t->GetSceneObject() == &ancestor)
            return true;
    return false;
}

std::string SecondsText(double seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", seconds);
    return text;
}
} // namespace

bool ScriptRunner::LabelShown(std::string_view text) {
    for (const Engine::Text* label : Engine::World::Current().FindObjectsByType<Engine::Text>())
        if (label->IsShown() && !label->GetSceneObject().IsDestroyScheduled() &&
            label->GetText().find(text) != std::string::npos)
            return true;
    return false;
}

void ScriptRunner::Run(const Script& script) {
    for (const ScriptStep& step : script.steps) {
        if (m_settings.echo) {
            std::fprintf(m_settings.echo, "script %d: %s\n", step.line, step.source.c_str());
            std::fflush(m_settings.echo);
        }
        if (step.kind == ScriptStepKind::Quit)
            return;
        try {
            RunStep(step);
        } catch (const ScriptError&) {
            throw;
        } catch (const std::exception& e) {
            // What the host or the app raised ends the run at this step, with its line.
            throw ScriptError(step.line, step.source.substr(0, step.source.find(' ')) + ": " + e.what());
        }
    }
}

void ScriptRunner::RunStep(const ScriptStep& step) {
    switch (step.kind) {
    case ScriptStepKind::Wait:
        for (int i = 0; i < step.frames; ++i)
            m_host.RunFrame();
        break;
    case ScriptStepKind::Sleep: {
        const double end = m_host.RealTime() + step.seconds;
        while (m_host.RealTime() < end)
            m_host.RunFrame();
        break;
    }
    case ScriptStepKind::WaitFor:
        WaitFor(step);
        break;
    case ScriptStepKind::Click:
        Click(step);
        break;
    case ScriptStepKind::Press:
        if (!m_host.Press(step.text))
            throw ScriptError(step.line, "press: no button or key is called " + Quoted(step.text));
        break;
    case ScriptStepKind::Pointer:
        m_host.SetPointerShown(step.on);
        break;
    case ScriptStepKind::Type:
        m_host.Type(step.text);
        break;
    case ScriptStepKind::Look:
        m_host.LookAt(step.point);
        break;
    case ScriptStepKind::Shot:
        m_host.Shot(m_settings.outDir / step.text);
        break;
    case ScriptStepKind::Quit:
        break;
    }
}

void ScriptRunner::Click(const ScriptStep& step) {
    // A control replaced while it is clicked (a catalog rebuilding its grid) loses the click,
    // as it would under a person's hand: the click is made again on its successor.
    for (int attempt = 0; attempt < k_ClickAttempts; ++attempt) {
        std::optional<Engine::UIRect> target;
        for (const Engine::UIRect& rect : Engine::CanvasLayout::ShownRects())
            if (rect.object->Name() == step.text) {
                target = rect;
                break;
            }
        if (!target)
            throw ScriptError(step.line, "click: no shown object is called " + Quoted(step.text));
        m_host.AimAt(target->WorldPoint(target->min + target->size * 0.5f));
        // The host's ray decides what is clicked, as it would for a person: something standing
        // in front of the target takes the click, so the script says so instead.
        Engine::SceneObject* pointed = m_host.PointedObject();
        if (!IsAtOrBelow(pointed, *target->object))
            throw ScriptError(step.line, "click: the pointer at the centre of " + Quoted(step.text) + " meets " +
                                             (pointed ? Quoted(pointed->Name()) : std::string("nothing")));
        const Engine::Ref<Engine::SceneObject> clicked(target->object);
        m_host.Press("trigger");
        if (clicked && !clicked->IsDestroyScheduled())
            return;
    }
    throw ScriptError(step.line, "click: " + Quoted(step.text) + " was replaced each time it was clicked");
}

void ScriptRunner::WaitFor(const ScriptStep& step) {
    const double end = m_host.RealTime() + step.seconds;
    // The status counts while the menu that shows it is hidden, as it is once a scene has
    // loaded: a script waits for "Loaded Success!" as a user reads it on reopening the menu.
    auto status = [this] { return m_settings.statusText ? m_settings.statusText() : std::string(); };
    while (!LabelShown(step.text) && status().find(step.text) == std::string::npos) {
        if (m_host.RealTime() >= end) {
            throw ScriptError(step.line, "wait-for: neither a shown label nor the status held " + Quoted(step.text) + " within " +
                                             SecondsText(step.seconds) + " s; last status: " + Quoted(status()));
        }
        m_host.RunFrame();
    }
}
