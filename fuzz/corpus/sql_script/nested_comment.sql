A /* outer /* inner */ GO */ GO B -- GO
GO
SELECT "GO" GO