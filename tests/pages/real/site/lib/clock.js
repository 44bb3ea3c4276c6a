var clockLoads = (typeof clockLoads === "number" ? clockLoads : 0) + 1;
