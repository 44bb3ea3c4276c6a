#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets, fuzz/corpus/<target>/<case>,
one small input per case that matters, in the input layout that each target
describes at its top. Run it again after changing a layout or a case."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

MEMBERS = ["AddEventListener", "EnlargeAxes", "SetSelectionByTime", "MoveAxes", "AddRecordInfo",
           "ClearAllAxesRecordInfo", "SetNetPlayTime", "ClearRecordInfo", "EnableBackUpTimeSelect",
           "SetShowType", "SetAxesShowNumber", "SetTimeCursorEnable", "SetSearchBeginTime",
           "AddRecordToSecAxes", "ShowSecAxes", "SetUI", "SetAxesSectionParam", "setProtolForWeb"]
LISTENERS = ["StateChanged", "DeviceDisconnected", "ReturnWindInfo", "ReturnPlayState", "ReturnDevInfo",
             "Talk", "DeviceReConnected", "RButtonDown", "ConfigJScript", "RegionChanged", "ManualTrack",
             "OutPutShapeRect", "OutPutModuleRect", "OutPutFilterRect", "TranslateFunc", "ResolutionChange",
             "PlaybackRecordfileFailed", "RecordDiskFull", "QueryCarPicData", "ProgressInfo",
             "ReturnTrafficInfo", "PictureStateChanged", "VehiclePic", "ReturnAlarmInfo", "StateInfo",
             "InsertLocalFile", "InsertNetRecordFileInfo", "FileDialogInfo", "OnOpenNetPlayByTime",
             "BackUpBeginTimeChanged", "BackUpEndTimeChanged", "OnHoldingMouseByTime"]


def u32(value):
    return struct.pack("<I", value & 0xFFFFFFFF)


def u64(value):
    return struct.pack("<Q", value & 0xFFFFFFFFFFFFFFFF)


# Member calls (fuzz/members/MemberCallsFuzzer.cpp).

ANSWER_TRUE, FAIL_ALLOCATION = 0x08, 0x10
SPECIAL_DOUBLES = ["nan", "-nan", "inf", "-inf", "2^63", "-2^63", "below 2^63", "above -2^63", "2^32+2.5",
                   "2^31", "-2^31-0.5", "-0", "2.9", "-2.9", "4294967295", "least", "greatest", "0.5"]


def step():
    return bytes([7])


def member(name):
    return bytes([MEMBERS.index(name)])


def near_miss(name, change, at):
    return bytes([0xA0 + MEMBERS.index(name), change, at])


def any_name(text):
    return bytes([0xE0, len(text)]) + text


def void():
    return bytes([0])


def null():
    return bytes([1])


def flag(value):
    return bytes([2, int(value)])


def int32(value):
    return bytes([3]) + u32(value)


def double(value):
    if isinstance(value, str):
        return bytes([4, 0xC0 + SPECIAL_DOUBLES.index(value)])
    return bytes([4, 0]) + struct.pack("<d", value)


def text(raw):
    return bytes([5, 0, len(raw)]) + raw


def listener(name, tail=None):
    if tail is None:
        return bytes([5, 1, LISTENERS.index(name)])
    return bytes([5, 2, LISTENERS.index(name), len(tail)]) + tail


def refused_text():
    return bytes([5, 3])


def page_object(index):
    return bytes([6, index])


def invoke(name, *args, operation=1):
    return bytes([operation]) + (member(name) if isinstance(name, str) else name) + bytes([len(args)]) + b"".join(args)


def invoke_default(*args, operation=5):
    return bytes([operation, len(args)]) + b"".join(args)


def has_method(name):
    return bytes([0]) + (member(name) if isinstance(name, str) else name)


VALID = {
    "EnlargeAxes": [int32(2), double(-3.5)],
    "SetSelectionByTime": [int32(100), flag(True), double(200.9)],
    "MoveAxes": [double(3.7)],
    "AddRecordInfo": [int32(2), text(b"0|3600|1")],
    "ClearAllAxesRecordInfo": [],
    "SetNetPlayTime": [text(b"2024-01-01 00:00:00"), int32(5)],
    "ClearRecordInfo": [int32(1)],
    "EnableBackUpTimeSelect": [int32(1), flag(True)],
    "SetShowType": [int32(2)],
    "SetAxesShowNumber": [int32(4)],
    "SetTimeCursorEnable": [int32(1), flag(False)],
    "SetSearchBeginTime": [text(b"12:00"), flag(True)],
    "AddRecordToSecAxes": [text(b"record")],
    "ShowSecAxes": [flag(False)],
    "SetUI": [text(b"<ui/>"), int32(1), int32(2)],
    "SetAxesSectionParam": [flag(True), int32(1), int32(2)],
    "setProtolForWeb": [text(b"https")],
}

MEMBER_SEEDS = {
    "every-method-valid": step() + b"".join(invoke(n, *a) for n, a in VALID.items())
    + b"".join(invoke(n, *a, operation=1 | ANSWER_TRUE) for n, a in VALID.items()),
    "before-the-window": b"".join(invoke(n, *a) for n, a in VALID.items())
    + invoke("AddEventListener", listener("Talk"), page_object(0)),
    "after-shutdown": step() + step() + b"".join(invoke(n, *a) for n, a in VALID.items())
    + invoke("AddEventListener", listener("Talk"), page_object(0)),
    "numbers-at-the-edges": step() + b"".join(invoke("MoveAxes", double(v)) for v in SPECIAL_DOUBLES)
    + invoke("MoveAxes", int32(-2147483648)) + invoke("MoveAxes", double(-5.7)),
    "wrong-kinds-and-counts": step() + invoke("MoveAxes", text(b"5")) + invoke("MoveAxes", flag(True))
    + invoke("MoveAxes", null()) + invoke("MoveAxes") + invoke("ShowSecAxes", int32(1))
    + invoke("SetSelectionByTime", text(b"1"), flag(True), int32(2))
    + invoke("SetSelectionByTime", int32(1), int32(1), int32(2)) + invoke("SetSelectionByTime", int32(1), flag(True))
    + invoke("SetNetPlayTime", text(b"a"), text(b"b")) + invoke("SetAxesSectionParam", int32(1), int32(1), int32(2))
    + invoke("ClearAllAxesRecordInfo", void(), page_object(1), refused_text(), null(), text(b"x")),
    "texts": step() + invoke("SetUI", text(b"")) + invoke("SetUI", text(b"ab\0cd"))
    + invoke("SetUI", text(bytes(range(256))[1:200])) + invoke("SetUI", refused_text())
    + invoke("AddRecordInfo", int32(2), refused_text()) + invoke("setProtolForWeb", text(b"\xff\xfe\0"))
    + invoke("SetUI", text(b"x"), operation=1 | FAIL_ALLOCATION)
    + invoke("SetSearchBeginTime", text(b"t"), flag(True), operation=1 | FAIL_ALLOCATION | ANSWER_TRUE),
    "registrations": invoke("AddEventListener", listener("OnOpenNetPlayByTime"), page_object(0))
    + invoke("AddEventListener", listener("OnOpenNetPlayByTime"), page_object(1))
    + invoke("AddEventListener", listener("OnOpenNetPlayByTime"), page_object(1))
    + invoke("AddEventListener", listener("Talk", b"more"), page_object(0))
    + invoke("AddEventListener", listener("StateChanged"), page_object(2))
    + invoke("AddEventListener", listener("ReturnDevInfo"), page_object(2))
    + invoke("AddEventListener", text(b"onopennetplaybytime"), page_object(0))
    + invoke("AddEventListener", text(b""), page_object(0))
    + invoke("AddEventListener", listener("Talk"))
    + invoke("AddEventListener", listener("Talk"), null())
    + invoke("AddEventListener", page_object(0), listener("Talk"))
    + invoke("AddEventListener", refused_text(), page_object(0))
    + invoke("AddEventListener", listener("Talk"), page_object(1), operation=1 | FAIL_ALLOCATION)
    + invoke_default(listener("BackUpEndTimeChanged"), page_object(2), int32(3))
    + invoke_default(listener("BackUpEndTimeChanged")),
    "names": b"".join(has_method(n) for n in MEMBERS) + has_method(near_miss("SetUI", 0, 3))
    + has_method(near_miss("EnlargeAxes", 0, 0)) + has_method(near_miss("setProtolForWeb", 0, 0))
    + has_method(near_miss("MoveAxes", 1, 7)) + has_method(near_miss("MoveAxes", 2, 0))
    + has_method(near_miss("MoveAxes", 3, 0)) + has_method(near_miss("MoveAxes", 4, 0))
    + has_method(any_name(b"toString")) + has_method(bytes([0xFF])) + step()
    + invoke(near_miss("MoveAxes", 0, 0), int32(1)) + invoke(any_name(b""), int32(1))
    + invoke(bytes([0xFF]), int32(1)),
    "properties": bytes([6]) + member("MoveAxes") + bytes([0]) + bytes([6]) + member("SetUI") + bytes([1])
    + bytes([6]) + member("ShowSecAxes") + bytes([2]) + flag(True) + bytes([6, 0xE0, 3]) + b"foo" + bytes([1]),
}


# Window messages (fuzz/events/EventsFuzzer.cpp).

RESULTS = ["void", "number", "text", "itself", "throws"]
NOTHING, REGISTER, SEND, MOVE_AXES, DROP_PAGE_REFERENCE, REPLACE_ITSELF = range(6)
OPEN, BEGIN, END, HOLDING, SIZE, USER_99, NCDESTROY, ANY = range(8)


def message(selector, wparam=0, lparam=0, held=None, identifier=None):
    head = bytes([selector]) + (u32(identifier) if selector == ANY else b"") + u64(wparam)
    if selector == HOLDING:
        return head + (bytes([1]) if held is None else bytes([0]) + u32(held[0]) + u32(held[1]))
    return head + u64(lparam)


def callback(result="void", action=NOTHING, *parameters):
    return bytes([RESULTS.index(result), action]) + b"".join(parameters)


def name_choice(event, change=None):
    if change is None:
        return bytes([LISTENERS.index(event), 0])
    return bytes([32 + ["OnOpenNetPlayByTime", "BackUpBeginTimeChanged", "BackUpEndTimeChanged",
                        "OnHoldingMouseByTime"].index(event), change])


def register(event, slot, itself=False, change=None):
    return bytes([1 if itself else 0]) + name_choice(event, change) + bytes([slot])


def send(*head):
    return bytes([2]) + message(*head)


def drop(slot):
    return bytes([6, slot])


END_INSTANCE = bytes([7])
PLAIN = callback() + callback() + callback()
ALL_FOUR = (register("OnOpenNetPlayByTime", 0) + register("BackUpBeginTimeChanged", 1)
            + register("BackUpEndTimeChanged", 2) + register("OnHoldingMouseByTime", 0))

EVENT_SEEDS = {
    "each-event": PLAIN + ALL_FOUR + send(OPEN, 3725, -1) + send(BEGIN, 0, 0) + send(END, 7, -3)
    + send(HOLDING, 59, 0, (12, -7)) + send(OPEN, 0, 1) + send(OPEN, 86400, 2) + send(OPEN, 86399, 3),
    "beyond-31-bits": PLAIN + ALL_FOUR + send(END, 4294967295, -2147483648) + send(BEGIN, 2147483647, 0)
    + send(BEGIN, 2147483648, 1) + send(OPEN, 4294967295, 1) + send(HOLDING, 4294967295, 0, (-2147483648, 2147483647))
    + send(OPEN, 0xFFFFFFFF00000005, 0x1234567800000009),
    "no-callback-or-address": PLAIN + send(BEGIN, 1, 2) + send(HOLDING, 59) + register("OnHoldingMouseByTime", 0)
    + send(HOLDING, 59) + send(HOLDING, 59, 0, (1, 2)),
    "other-messages": PLAIN + ALL_FOUR + send(SIZE, 0, 0x00640064) + send(USER_99, 1, 2)
    + send(ANY, 3, 4, None, 0x468) + send(ANY, 5, 6, None, 0x463) + send(ANY, 0, 0, None, 0),
    "replaces-itself": callback("void", REPLACE_ITSELF, bytes([1])) + callback("number") + callback()
    + register("OnOpenNetPlayByTime", 0) + drop(0) + send(OPEN, 1, 1) + send(OPEN, 2, 2),
    "re-enters": callback("text", SEND, message(BEGIN, 5, 6)) + callback("itself", MOVE_AXES, u32(9))
    + callback("throws", REGISTER, name_choice("BackUpBeginTimeChanged"), bytes([2]))
    + register("OnOpenNetPlayByTime", 0) + register("BackUpBeginTimeChanged", 1)
    + register("BackUpEndTimeChanged", 2) + send(OPEN, 1, 2) + send(END, 3, 4) + send(BEGIN, 7, 8),
    "drops-itself-while-running": callback("itself", DROP_PAGE_REFERENCE) + callback() + callback()
    + register("BackUpEndTimeChanged", 0) + send(END, 1, 2) + register("BackUpEndTimeChanged", 1)
    + send(END, 3, 4),
    "after-the-instance": PLAIN + ALL_FOUR + register("Talk", 2) + END_INSTANCE + send(SIZE, 0, 0)
    + send(BEGIN, 1, 2) + register("BackUpBeginTimeChanged", 1),
    "last-message-first": PLAIN + ALL_FOUR + send(NCDESTROY) + send(USER_99, 1, 2) + send(SIZE)
    + send(OPEN, 1, 2) + END_INSTANCE + send(USER_99, 3, 4),
    "near-names": PLAIN + register("OnOpenNetPlayByTime", 0, change=0) + register("BackUpEndTimeChanged", 1, change=1)
    + register("OnHoldingMouseByTime", 2, change=2) + register("BackUpBeginTimeChanged", 0, change=3)
    + register("OnOpenNetPlayByTime", 1, itself=True) + send(OPEN, 1, 2) + send(END, 1, 2)
    + send(HOLDING, 1, 0, (2, 3)) + send(BEGIN, 1, 2),
}


def write(target, seeds):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as seed:
            seed.write(data)


write("members", MEMBER_SEEDS)
write("events", EVENT_SEEDS)
