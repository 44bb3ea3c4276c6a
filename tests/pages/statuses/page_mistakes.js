// A value of the page's that the host's functions cannot convert or read is
// the page's own mistake: a TypeError of its realm, thrown or, where the
// function answers a promise, its rejection, as a browser gives it; never a
// fault of the host's.
var revoked = Proxy.revocable({}, {});
revoked.revoke();
var noPrimitive = Object.create(null);
var symbolText = { toString: function () { return Symbol("t"); } };
var bytesProxy = new Proxy(new Uint8Array([104, 105]), {});

var mistakes = [
    ["setTimeout with a Symbol for its delay", function () { setTimeout(function () {}, Symbol()); }],
    ["setTimeout with a BigInt for its delay", function () { setTimeout(function () {}, 1n); }],
    ["setInterval with a delay that has no number", function () { setInterval(function () {}, noPrimitive); }],
    ["setTimeout with a Symbol for its text", function () { setTimeout(Symbol(), 1); }],
    ["setTimeout with a text that converts to a Symbol", function () { setTimeout(symbolText, 1); }],
    ["requestAnimationFrame with a text", function () { requestAnimationFrame("window.ran = true"); }],
    ["requestAnimationFrame with no callback", function () { requestAnimationFrame(); }],
    ["clearTimeout with a Symbol", function () { clearTimeout(Symbol()); }],
    ["cancelAnimationFrame with a revoked Proxy", function () { cancelAnimationFrame(revoked.proxy); }],
    ["alert with a Symbol", function () { alert(Symbol()); }],
    ["confirm with a text that converts to a Symbol", function () { confirm(symbolText); }],
    ["open with a revoked Proxy", function () { open(revoked.proxy); }],
    ["until with revoked options", function () { return until(function () { return true; }, revoked.proxy); }],
    ["navigator.plugins.item with a revoked Proxy", function () { navigator.plugins.item(revoked.proxy); }],
    ["new Response of a Proxy of a Uint8Array", function () { new Response(bytesProxy); }],
    ["fetch of what is no address", function () { return fetch("http://["); }],
    ["navigator.sendBeacon of what is no address", function () { navigator.sendBeacon("http://["); }],
    ["assert.ok with a Symbol for its message", function () { assert.ok(false, Symbol()); }],
    ["assert.deepEqual of a revoked Proxy", function () { assert.deepEqual(revoked.proxy, {}); }],
    ["assert.throws of what is no function", function () { assert.throws(5); }],
];
mistakes.forEach(function (mistake) {
    test(mistake[0] + " is the page's TypeError", async function () {
        var error = null;
        try {
            await mistake[1]();
        } catch (e) {
            error = e;
        }
        assert.ok(error instanceof TypeError, "got " + (error && error.message));
    });
});

[
    ["XMLHttpRequest.open", function () { new XMLHttpRequest().open("GET", "http://["); }],
    ["new WebSocket", function () { new WebSocket("ws://["); }],
    ["new EventSource", function () { new EventSource("http://["); }],
].forEach(function (mistake) {
    test(mistake[0] + " of what is no address is the page's SyntaxError", function () {
        var error = assert.throws(mistake[1], DOMException);
        assert.equal(error.name, "SyntaxError");
    });
});

// A browser reads a body from the array itself: what its getters say of it
// does not count.
var ownGetter = new Uint8Array([104, 105]);
Object.defineProperty(ownGetter, "byteLength", { get: function () { return 1e9; } });
class Longer extends Uint8Array {
    get byteLength() { return -1; }
}
[["an own getter", ownGetter], ["a subclass's getter", new Longer([104, 105])]].forEach(function (body) {
    test("a Uint8Array whose byteLength lies by " + body[0] + " is read as it is", async function () {
        assert.equal(await new Response(body[1]).text(), "hi");
        assert.equal(new Uint8Array(await new Response(body[1]).arrayBuffer()).length, 2);
    });
});
test("a body is read as it was when the Response was made", async function () {
    var bytes = new Uint8Array([104, 105]);
    var response = new Response(bytes);
    bytes[0] = 72;
    assert.equal(await response.text(), "hi");
});
test("timers are cleared as in a browser, whatever the id", async function () {
    var ran = 0;
    var frame = requestAnimationFrame(function () { ran++; });
    clearTimeout(frame);
    clearTimeout(5);
    cancelAnimationFrame(setTimeout(function () { ran++; }, 1));
    await wait(50);
    assert.equal(ran, 2);
});
