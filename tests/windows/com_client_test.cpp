// The COM client against a dispatch object of the test's own, which records
// what reaches it and answers as told.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/com/com_dispatch.h"
#include "platform/com/utf16.h"
#include "platform/error.h"

// COM interfaces have no virtual destructor by design: objects delete themselves.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace tw::com {
namespace {

// Counts references without ever deleting itself, so it can live as a fixture member; refs starts
// at 1 for the test's own reference.
class Fake final : public IDispatch {
 public:
  LONG refs = 1;
  std::map<std::u16string, int> lookups;
  HRESULT lookupResult = S_OK;
  WORD lastFlags = 0;
  DISPID lastId = -1;
  std::vector<DISPID> lastNamed;
  std::vector<VARIANT> lastArgs;  // as received, in COM's reverse order
  // Answers a call: fills the result, or returns an error with a description.
  std::function<HRESULT(VARIANT*, EXCEPINFO*)> answer = [](VARIANT*, EXCEPINFO*) { return S_OK; };
  // Sees the call's arguments as they came, before the answer.
  HRESULT (*onInvoke)(DISPPARAMS*) = nullptr;

  ~Fake() { clearArgs(); }
  void clearArgs() {
    for (auto& v : lastArgs) VariantClear(&v);
    lastArgs.clear();
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch)) {
      *out = this;
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
  ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT, LCID,
                                          DISPID* ids) override {
    const std::u16string name(reinterpret_cast<const char16_t*>(names[0]));
    ++lookups[name];
    // Each name gets DISPID 100 plus its length ("Name" becomes 104), and lookupResult is returned
    // even after the id has been written.
    ids[0] = 100 + static_cast<DISPID>(name.size());
    return lookupResult;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p,
                                   VARIANT* result, EXCEPINFO* info, UINT*) override {
    lastId = id;
    lastFlags = flags;
    lastNamed.assign(p->rgdispidNamedArgs, p->rgdispidNamedArgs + p->cNamedArgs);
    // onInvoke sees the arguments before they are copied, so what it writes into a by-reference
    // argument is what the client reads back.
    if (onInvoke) onInvoke(p);
    // The previous call's copies are freed first, so lastArgs holds only this call.
    clearArgs();
    for (UINT i = 0; i < p->cArgs; ++i) {
      VARIANT copy;
      VariantInit(&copy);
      // The copies are owned by the fake and outlive the call; clearArgs or the destructor frees
      // them.
      VariantCopy(&copy, &p->rgvarg[i]);
      lastArgs.push_back(copy);
    }
    return answer(result, info);
  }
};

class ComClient : public ::testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
  void TearDown() override {
    // The fixture's reference is dropped before the count is checked, so a count of 1 means every
    // AddRef had its Release.
    ref.reset();
    EXPECT_EQ(fake.refs, 1) << "every reference taken was released";
    CoUninitialize();
  }
  Fake fake;
  // Members start in declaration order, so fake exists before ref wraps it.
  AutoRef ref{wrap(&fake)};
};

// get uses the combined property-get and method flags; call sends its arguments in reverse, so
// argument 7 shows at index 2; put sends its value with the named DISPID_PROPERTYPUT.
TEST_F(ComClient, InvokeKindsAndArgumentOrder) {
  ref.get("Cells", {"PinX"});
  EXPECT_EQ(fake.lastFlags, DISPATCH_PROPERTYGET | DISPATCH_METHOD);
  ref.call("Drop", {std::int32_t{7}, 1.5, "x"});
  EXPECT_EQ(fake.lastFlags, DISPATCH_METHOD);
  ASSERT_EQ(fake.lastArgs.size(), 3u);
  EXPECT_EQ(V_VT(&fake.lastArgs[2]), VT_I4);  // the first argument comes last
  EXPECT_EQ(V_I4(&fake.lastArgs[2]), 7);
  EXPECT_EQ(V_VT(&fake.lastArgs[1]), VT_R8);
  EXPECT_EQ(V_VT(&fake.lastArgs[0]), VT_BSTR);
  ref.put("FormulaU", "\"P1\"");
  EXPECT_EQ(fake.lastFlags, DISPATCH_PROPERTYPUT);
  EXPECT_EQ(fake.lastNamed, std::vector<DISPID>{DISPID_PROPERTYPUT});
  ASSERT_EQ(fake.lastArgs.size(), 1u);
  EXPECT_EQ(fromBstr(V_BSTR(&fake.lastArgs[0])), "\"P1\"");
  fake.clearArgs();
}

// Lookups are cached per AutoRef, not per COM object: a second wrapper of the same fake looks
// "Name" up again, while text() uses DISPID_VALUE with no lookup.
TEST_F(ComClient, NamesAreLookedUpOncePerObjectAndDefaultMemberNever) {
  ref.get("Name");
  ref.get("Name");
  ref.get("ID");
  EXPECT_EQ(fake.lookups[u"Name"], 1);
  EXPECT_EQ(fake.lookups[u"ID"], 1);
  ref.text();
  EXPECT_EQ(fake.lastId, DISPID_VALUE);
  EXPECT_EQ(fake.lookups.count(u""), 0u);
  AutoRef other(wrap(&fake));  // another object: its own lookups
  other.get("Name");
  EXPECT_EQ(fake.lookups[u"Name"], 2);
}

TEST_F(ComClient, ValuesCrossBothWays) {
  const Variant values[] = {Variant(),      Variant(true),
                            Variant(false), Variant(std::int32_t{-5}),
                            Variant(2.25),  Variant("Событие \"Ёлка\" \xF0\x9F\x93\x85")};
  // The answer returns the first argument as the result, so each value goes out and comes back,
  // text with Cyrillic letters and quotes included.
  fake.answer = [&](VARIANT* r, EXCEPINFO*) { return VariantCopy(r, &fake.lastArgs[0]); };
  for (const auto& v : values) EXPECT_EQ(ref.get("Echo", {v}), v) << v.toText();
}

TEST_F(ComClient, OtherTypesAreConvertedOrRefused) {
  struct Case {
    std::function<void(VARIANT*)> make;
    Variant expected;
  };
  // Narrower integers become 32-bit integers; float, 64-bit integers and currency become doubles:
  // 1 << 40 is 1099511627776, and currency counts ten-thousandths, so 25000 gives 2.5; VT_NULL
  // gives an empty Variant.
  const Case cases[] = {
      {[](VARIANT* r) { V_VT(r) = VT_UI1, V_UI1(r) = 200; }, Variant(std::int32_t{200})},
      {[](VARIANT* r) { V_VT(r) = VT_I2, V_I2(r) = -3; }, Variant(std::int32_t{-3})},
      {[](VARIANT* r) { V_VT(r) = VT_R4, V_R4(r) = 0.5f; }, Variant(0.5)},
      {[](VARIANT* r) { V_VT(r) = VT_I8, V_I8(r) = 1LL << 40; }, Variant(1099511627776.0)},
      {[](VARIANT* r) { V_VT(r) = VT_CY, V_CY(r).int64 = 25000; }, Variant(2.5)},
      {[](VARIANT* r) { V_VT(r) = VT_NULL; }, Variant()},
  };
  for (const auto& c : cases) {
    fake.answer = [&](VARIANT* r, EXCEPINFO*) {
      c.make(r);
      return S_OK;
    };
    EXPECT_EQ(ref.get("Value"), c.expected) << c.expected.toText();
  }
  // An array of Longs (GluedShapes' shape IDs) comes as integers...
  fake.answer = [](VARIANT* r, EXCEPINFO*) {
    // A one-dimensional array of two VT_I4 items comes back as a list of two 32-bit integers.
    V_VT(r) = VT_ARRAY | VT_I4;
    V_ARRAY(r) = SafeArrayCreateVector(VT_I4, 0, 2);
    LONG* ids = nullptr;
    SafeArrayAccessData(V_ARRAY(r), reinterpret_cast<void**>(&ids));
    ids[0] = 70000;
    ids[1] = -1;
    SafeArrayUnaccessData(V_ARRAY(r));
    return S_OK;
  };
  EXPECT_EQ(ref.get("Value"), Variant(std::vector<Variant>{std::int32_t{70000}, std::int32_t{-1}}));
  // ...an array of another type is refused.
  fake.answer = [](VARIANT* r, EXCEPINFO*) {
    // An array of doubles is refused; the message names its type, 0x2005, which is VT_ARRAY
    // (0x2000) with VT_R8 (5).
    V_VT(r) = VT_ARRAY | VT_R8;
    V_ARRAY(r) = SafeArrayCreateVector(VT_R8, 0, 2);
    return S_OK;
  };
  try {
    ref.get("Value");
    FAIL() << "an array was taken";
  } catch (const Error& e) {
    EXPECT_EQ(e.kind(), "EVariantTypeCastError");
    EXPECT_NE(std::string(e.what()).find("0x2005"), std::string::npos) << e.what();
  }
}

TEST_F(ComClient, ObjectsComeBackAsReferencesAndGoOutAsThemselves) {
  // The answer hands back the fake itself with an AddRef, as a returned interface must carry, so
  // the AutoRef from getRef holds a third reference.
  fake.answer = [&](VARIANT* r, EXCEPINFO*) {
    V_VT(r) = VT_DISPATCH;
    V_DISPATCH(r) = &fake;
    fake.AddRef();
    return S_OK;
  };
  {
    const AutoRef self = ref.getRef("Self");
    EXPECT_EQ(fake.refs, 3);  // the test's, ref's and self's
    fake.answer = [](VARIANT*, EXCEPINFO*) { return S_OK; };
    // An AutoRef passed as an argument goes out as VT_DISPATCH pointing at the same object.
    ref.call("Select", {self.asVariant(), std::int32_t{2}});
    ASSERT_EQ(V_VT(&fake.lastArgs[1]), VT_DISPATCH);
    EXPECT_EQ(V_DISPATCH(&fake.lastArgs[1]), &fake);
    fake.clearArgs();
  }
  // self has gone out of scope and released its reference.
  EXPECT_EQ(fake.refs, 2);
  // An AutoRef that wraps nothing throws on use instead of calling anything.
  AutoRef empty;
  try {
    empty.get("Name");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Invalid variant operation");
  }
}

TEST_F(ComClient, FailuresNameTheirCause) {
  struct Case {
    HRESULT hr;
    const char* description;
    const char* kind;
    const char* expected;  // part of the message
  };
  // DISP_E_EXCEPTION carries the callee's description into an EOleException; the other codes give
  // an EOleSysError whose text the client writes, naming the member 'Run' where shown.
  const Case cases[] = {
      {DISP_E_EXCEPTION, "Object name not found.", "EOleException", "Object name not found."},
      {DISP_E_EXCEPTION, "Имя не найдено \xF0\x9F\x93\x85", "EOleException",
       "Имя не найдено \xF0\x9F\x93\x85"},
      {static_cast<HRESULT>(0x80010108L), nullptr, "EOleSysError",
       "The drawing application stopped answering: the call of 'Run' failed"},
      {static_cast<HRESULT>(0x800706BAL), nullptr, "EOleSysError",
       "The drawing application stopped answering"},
      {static_cast<HRESULT>(0x80010001L), nullptr, "EOleSysError",
       "The drawing application is busy and refused the call of 'Run'"},
      {DISP_E_MEMBERNOTFOUND, nullptr, "EOleSysError", "'Run'"},
  };
  for (const auto& c : cases) {
    fake.answer = [&](VARIANT*, EXCEPINFO* info) {
      // The description is only filled in for the cases that give one.
      if (c.description) info->bstrDescription = toBstr(c.description);
      return c.hr;
    };
    try {
      ref.call("Run");
      ADD_FAILURE() << "no error for " << c.expected;
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), c.kind);
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
    }
  }
  // A failed name lookup stops the call before Invoke and names the member.
  fake.lookupResult = DISP_E_UNKNOWNNAME;
  try {
    ref.get("Nonexistent");
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), "Unknown name 'Nonexistent'.");
  }
}

// Arrays go by reference, as Visual Basic passes them to Visio's SAFEARRAY
// parameters; what the callee puts into a variable passed by reference
// comes back into it.
TEST_F(ComClient, ArraysGoByReferenceAndOutParametersComeBack) {
  // The callee fills the array variable of its last argument (COM's first).
  fake.onInvoke = [](DISPPARAMS* p) {
    // Builds a two-item array of texts and writes it through the by-reference array of rgvarg[0],
    // which in COM's reverse order is the last argument.
    SAFEARRAY* a = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    VARIANT* items = nullptr;
    SafeArrayAccessData(a, reinterpret_cast<void**>(&items));
    V_VT(&items[0]) = VT_BSTR;
    V_BSTR(&items[0]) = toBstr("\"P1\"");
    V_VT(&items[1]) = VT_BSTR;
    V_BSTR(&items[1]) = toBstr("10 mm");
    SafeArrayUnaccessData(a);
    *V_ARRAYREF(&p->rgvarg[0]) = a;
    return S_OK;
  };
  // out wraps an empty array by reference; after the call, its target holds what the callee wrote.
  const Variant out = Variant::byRef(Variant(std::vector<Variant>{}));
  ref.call("GetFormulasU", {Variant(std::vector<std::int16_t>{7, 243, 1, 0}), out});
  fake.onInvoke = nullptr;
  ASSERT_EQ(fake.lastArgs.size(), 2u);
  // Both arrays, the 16-bit input included, reach the callee as VT_BYREF arrays.
  EXPECT_EQ(V_VT(&fake.lastArgs[1]), VT_BYREF | VT_ARRAY | VT_I2);
  EXPECT_EQ(V_VT(&fake.lastArgs[0]), VT_BYREF | VT_ARRAY | VT_VARIANT);
  fake.clearArgs();
  EXPECT_EQ(out.target(), Variant(std::vector<Variant>{"\"P1\"", "10 mm"}));
}

// A name is looked up once for all the items of one enumerator.
TEST_F(ComClient, ItemsOfOneEnumeratorShareTheirLookUps) {
  // An enumerator whose Next hands out the same dispatch object n times, with an AddRef for each;
  // the other enumeration methods report E_NOTIMPL.
  class Items final : public IEnumVARIANT {
   public:
    explicit Items(IDispatch* item) : item_(item) {}
    LONG refs = 1;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
      if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumVARIANT)) {
        *out = this;
        AddRef();
        return S_OK;
      }
      *out = nullptr;
      return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(--refs); }
    HRESULT STDMETHODCALLTYPE Next(ULONG n, VARIANT* out, ULONG* fetched) override {
      for (ULONG i = 0; i < n; ++i) {
        VariantInit(&out[i]);
        V_VT(&out[i]) = VT_DISPATCH;
        V_DISPATCH(&out[i]) = item_;
        item_->AddRef();
      }
      *fetched = n;
      return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumVARIANT**) override { return E_NOTIMPL; }

   private:
    IDispatch* item_;
  };
  Items items(&fake);
  // The enumerator is returned, with an AddRef, only for the DISPID_NEWENUM call; every other call
  // returns nothing.
  fake.answer = [&](VARIANT* r, EXCEPINFO*) {
    if (fake.lastId == DISPID_NEWENUM) {
      V_VT(r) = VT_UNKNOWN;
      V_UNKNOWN(r) = &items;
      items.AddRef();
    }
    return S_OK;
  };
  {
    const AutoRef e = ref.getRef(kNewEnum);
    EXPECT_EQ(fake.lookups.count(u"_NewEnum"), 0u) << "its DISPID is OLE Automation's";
    // kEnumNext with 3 asks for a block of three items, which comes back as an array.
    const Variant block = e.call(kEnumNext, {std::int32_t{3}});
    ASSERT_EQ(block.array().size(), 3u);
    // Each item is wrapped and asked for "Name"; the single lookup shows the three items share one
    // cache.
    for (const Variant& item : block.array()) AutoRef::fromVariant(item).get("Name");
    EXPECT_EQ(fake.lookups[u"Name"], 1);
  }
  // e has gone out of scope, and the enumerator is back to the test's own reference.
  EXPECT_EQ(items.refs, 1) << "the enumerator was released";
}

}  // namespace
}  // namespace tw::com
