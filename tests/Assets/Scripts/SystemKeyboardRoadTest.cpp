/*
 * Plays the user at the system keyboard: the loader opens it, the tests set its text and status,
 * and frames of chosen length drive the task that copies the text into the URL field. Copying
 * starts 0.2 s after opening, goes on with each frame while the keyboard is open and ends when it
 * closes. Only one keyboard is current at a time, and it is reached through a static call, so it
 * must not stay open from one test to the next.
 */
#include <gtest/gtest.h>

#include "Engine/Platform/SystemKeyboard.h"
#include "Engine/UI/EventSystem.h"
#include "Engine/UI/InputField.h"
#include "ShellFixture.h"

using namespace Engine;
using namespace ShellTest;

namespace {
// Adds to the shell an event system, which focus and selection go through, and a URL field that
// already holds text.
class SystemKeyboardRoadTest : public ShellFixture {
protected:
    SystemKeyboardRoadTest() {
        AddLoader();
        Ref<SceneObject> events = SceneObject::Create("EventSystem");
        eventSystem = events->AddComponent<EventSystem>().Get();
        fieldObject = SceneObject::Create("URL Field");
        field = fieldObject->AddComponent<InputField>().Get();
        field->SetText(u"https://scenes.test/");
        loader->vrUrlInputField = field;
        Frame(); // start
    }
    ~SystemKeyboardRoadTest() override {
        // A keyboard left open would still be current in the next test, and one of them expects
        // none at all.
        if (auto open = SystemKeyboard::Current())
            open->Close(SystemKeyboardStatus::LostFocus);
    }

    EventSystem* eventSystem = nullptr;
    Ref<SceneObject> fieldObject;
    InputField* field = nullptr;
};
} // namespace

TEST_F(SystemKeyboardRoadTest, OpensTheUrlKeyboardOnTheField) {
    loader->OpenNativeQuestInputField();
    EXPECT_TRUE(field->IsFocused());
    EXPECT_EQ(eventSystem->CurrentSelectedGameObject(), fieldObject.Get());
    std::shared_ptr<SystemKeyboard> keyboard = SystemKeyboard::Current();
    ASSERT_TRUE(keyboard);
    // The keyboard starts from the field's text, so an address can be edited and not only typed
    // anew.
    EXPECT_EQ(keyboard->Text(), u"https://scenes.test/");
    const SystemKeyboardOptions& options = keyboard->Options();
    EXPECT_EQ(options.type, SystemKeyboardType::URL);
    EXPECT_FALSE(options.autocorrection);
    EXPECT_FALSE(options.multiline);
    EXPECT_FALSE(options.secure);
    EXPECT_FALSE(options.alert);
    EXPECT_EQ(options.placeholder, u"Enter URL Path:");
}

TEST_F(SystemKeyboardRoadTest, MirrorsTheTextAfterAFifthOfASecondAndCopiesItOnceMoreWhenConfirmed) {
    loader->OpenNativeQuestInputField();
    std::shared_ptr<SystemKeyboard> keyboard = SystemKeyboard::Current();
    keyboard->SetText(u"https://scenes.test/a");
    // Half of the delay. The second step of 0.1 s reaches 0.2 s, and the text is copied in that
    // very frame.
    Frame(0.1);
    EXPECT_EQ(field->Text(), u"https://scenes.test/") << "not before 0.2 s";
    Frame(0.1);
    EXPECT_EQ(field->Text(), u"https://scenes.test/a");
    keyboard->SetText(u"https://scenes.test/ab");
    // Once the delay is over, a frame of ordinary length is enough.
    Frame();
    EXPECT_EQ(field->Text(), u"https://scenes.test/ab");

    keyboard->SetText(u"https://scenes.test/abc.zip");
    // Text and confirmation arrive with no frame in between, so only a last copy on Done can bring
    // this text into the field.
    keyboard->Close(SystemKeyboardStatus::Done);
    Frame();
    EXPECT_EQ(field->Text(), u"https://scenes.test/abc.zip");
    EXPECT_EQ(loader->RunningTaskCount(), 0u);
    EXPECT_FALSE(loader->isDownloading) << "the keyboard never submits";
}

TEST_F(SystemKeyboardRoadTest, ACancelKeepsWhatWasMirroredUpToTheLastOpenFrame) {
    loader->OpenNativeQuestInputField();
    std::shared_ptr<SystemKeyboard> keyboard = SystemKeyboard::Current();
    // A single long frame uses up the whole delay.
    Frame(0.2);
    keyboard->SetText(u"typed");
    Frame();
    keyboard->SetText(u"typed more");
    // No frame saw "typed more" while the keyboard was open, and a cancel makes no last copy.
    keyboard->Close(SystemKeyboardStatus::Canceled);
    Frame();
    EXPECT_EQ(field->Text(), u"typed");
    EXPECT_EQ(loader->RunningTaskCount(), 0u);
}

TEST_F(SystemKeyboardRoadTest, NothingOpensWithoutAFieldOrWhileBusy) {
    // The field is set here, so the running download alone must stop the keyboard. Below it is the
    // other way round.
    loader->isDownloading = true;
    loader->OpenNativeQuestInputField();
    EXPECT_FALSE(SystemKeyboard::Current());
    loader->isDownloading = false;
    loader->vrUrlInputField = nullptr;
    loader->OpenNativeQuestInputField();
    EXPECT_FALSE(SystemKeyboard::Current());
    EXPECT_EQ(loader->RunningTaskCount(), 0u);
}

TEST_F(SystemKeyboardRoadTest, ShowKeyboardOpensAnEmptyDefaultKeyboard) {
    loader->ShowKeyboard();
    std::shared_ptr<SystemKeyboard> keyboard = SystemKeyboard::Current();
    ASSERT_TRUE(keyboard);
    EXPECT_EQ(keyboard->Text(), u"");
    EXPECT_EQ(keyboard->Options().type, SystemKeyboardType::Default);
    // A second keyboard takes over: the first loses focus.
    loader->OpenNativeQuestInputField();
    // The shared pointer held by the test keeps the first keyboard readable after it has been
    // replaced.
    EXPECT_EQ(keyboard->Status(), SystemKeyboardStatus::LostFocus);
}

TEST_F(SystemKeyboardRoadTest, UrlEntriesDoNothingOnAnEmptyFieldOrURL) {
    field->SetText(u"");
    loader->SubmitURLFromInputField();
    loader->defaultStreamURL = "";
    loader->TestStreamFromEditorMenu();
    EXPECT_FALSE(loader->isDownloading);
    EXPECT_EQ(loader->RunningTaskCount(), 0u);

    // An empty URL given directly ends the task at once: no status, no log.
    Ref<SceneObject> labelObject = SceneObject::Create("Status");
    Text& label = *labelObject->AddComponent<Text>();
    // A marker text: any status the loader wrote would replace it.
    label.SetText("before");
    loader->vrDownloadProgressText = &label;
    loader->StartWebStreamDirectly("");
    EXPECT_EQ(label.GetText(), "before");
    EXPECT_FALSE(loader->isDownloading);
    // The log has been recording since the fixture was built, so the two calls on empty input
    // above were silent as well.
    EXPECT_TRUE(log.Entries().empty());
}
