// Ein 4-Bit-Zähler für die simulierte Schaltung von Quendrix:
// A3.0 ist der Takt (steigende Flanke), A3.1 setzt zurück,
// E1.0-E1.3 zeigen den Zählerstand, E1.4 den Übertrag von 15 nach 0.
module zaehler(input [3:0] a3, output [7:0] e1);
  reg [3:0] stand = 4'd0;
  always @(posedge a3[0] or posedge a3[1])
    if (a3[1]) stand <= 4'd0;
    else stand <= stand + 4'd1;
  assign e1 = {3'b000, stand == 4'd0, stand};
endmodule
