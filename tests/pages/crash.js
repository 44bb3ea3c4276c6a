// A message whose lParam is no address where the plug-in reads one: the
// plug-in faults while the component sends it.
component.send(component.WM_HOLDINGMOUSEBYTIME, 60, 12345);
console.log("not reached");
